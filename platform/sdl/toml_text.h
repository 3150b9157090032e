#pragma once
// The plain text under a TOML file, as the settings' reader and their rewrite see it: whether it
// is UTF-8 at all, and where toml++'s positions fall in its bytes.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace hux::toml_text {

// The offset of the first byte that does not begin a well-formed UTF-8 sequence (overlong forms,
// surrogates and code points past U+10FFFF included); nothing when all of `text` is UTF-8.
std::optional<std::size_t> badUtf8At(std::string_view text);

// What keeps `text` from toml++ 3.3.0, and where: malformed UTF-8, or a character past ASCII
// where its test for whitespace would reach code it holds unreachable (U+00A0 to U+0499 among
// others): outside a string or a comment, which is never valid TOML, or first after a backslash
// and the blanks and line ends after it in a basic string, which valid TOML rarely holds.
struct Fault {
  std::size_t at;
  const char* what;
};
std::optional<Fault> unsafeForToml(std::string_view text);

// The 1-based line of byte `offset`.
int lineAt(std::string_view text, std::size_t offset);

// The byte offset of a toml++ position (1-based line, 1-based column counted in code points) in
// UTF-8 `text`; nothing when `text` has no such position.
std::optional<std::size_t> offsetOf(std::string_view text, std::size_t line, std::size_t column);

// `s` made one line: every control character written as \xNN.
std::string oneLine(std::string_view s);

}  // namespace hux::toml_text
