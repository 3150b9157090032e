/*
 * Walks raw TOML text byte by byte to find what a parser must not be given, and converts between
 * byte offsets and line or column positions. unsafeForToml runs badUtf8At first, so its own scan
 * can judge single bytes without decoding them again. Offsets count bytes from 0, and only '\n'
 * ends a line. No state is kept between calls.
 */
#include "platform/sdl/toml_text.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace hux::toml_text {

std::optional<std::size_t> badUtf8At(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    const unsigned char c = p[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    std::size_t length = 0;
    std::uint32_t lowest = 0, code = 0;
    // 0xC0 and 0xC1 could only begin overlong forms, and 0xF5 upwards only code points past
    // U+10FFFF, so they fail here along with stray continuation bytes.
    if (c >= 0xC2 && c <= 0xDF) {
      length = 2, lowest = 0x80, code = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      length = 3, lowest = 0x800, code = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      length = 4, lowest = 0x10000, code = c & 0x07;
    } else {
      return i;
    }
    // Keeps p[i + k] below inside the text when a sequence is cut off at the end.
    if (n - i < length) return i;
    for (std::size_t k = 1; k < length; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) return i;
      code = (code << 6) | (p[i + k] & 0x3F);
    }
    // E0 80 80 has the right shape but decodes to 0, below 0x800; ED A0 80 gives the surrogate
    // 0xD800.
    if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return i;
    i += length;
  }
  return std::nullopt;
}

std::optional<Fault> unsafeForToml(std::string_view text) {
  if (auto bad = badUtf8At(text)) return Fault{*bad, "not UTF-8 text"};
  auto nonAscii = [](char c) { return (static_cast<unsigned char>(c) & 0x80) != 0; };
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    const char c = text[i];
    if (c == '#') {
      while (i < n && text[i] != '\n') ++i;
    } else if (c == '"' || c == '\'') {
      const bool multi = text.compare(i, 3, std::string(3, c)) == 0;
      const std::size_t open = multi ? 3 : 1;
      i += open;
      while (i < n) {
        if (multi ? text.compare(i, 3, std::string(3, c)) == 0 : text[i] == c) {
          i += open;
          // Up to two more quotes belong to a multi-line string's text.
          while (multi && i < n && text[i] == c) ++i;
          break;
        }
        // An unclosed one-line string ends here, so the scan of the next line starts outside a
        // string.
        if (!multi && text[i] == '\n') break;
        // Single-quoted strings have no escapes: a backslash there is plain text.
        if (c == '"' && text[i] == '\\') {
          // An escape, or a line-ending backslash and the blanks and lines after it.
          ++i;
          while (i < n &&
                 (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) {
            ++i;
          }
          if (i < n && nonAscii(text[i]))
            return Fault{i, "a character past ASCII after a backslash"};
          if (i < n) ++i;
          continue;
        }
        ++i;
      }
      continue;
    } else if (nonAscii(c)) {
      return Fault{i, "a character past ASCII outside a string or comment"};
    } else {
      ++i;
    }
  }
  return std::nullopt;
}

int lineAt(std::string_view text, std::size_t offset) {
  // An offset past the end counts as the end; a newline belongs to the line it closes.
  offset = std::min(offset, text.size());
  return 1 + static_cast<int>(std::count(text.begin(), text.begin() + offset, '\n'));
}

std::optional<std::size_t> offsetOf(std::string_view text, std::size_t line, std::size_t column) {
  if (line < 1 || column < 1) return std::nullopt;
  std::size_t at = 0;
  for (std::size_t l = 1; l < line; ++l) {
    const std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) return std::nullopt;
    at = end + 1;
  }
  for (std::size_t c = 1; c < column; ++c) {
    // The position just after a line's last character is still valid, but no column beyond it.
    if (at >= text.size() || text[at] == '\n') return std::nullopt;
    // In "é=1" column 2 is byte 2, as é takes two bytes.
    ++at;
    while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
  }
  return at;
}

std::string oneLine(std::string_view s) {
  std::string out;
  for (char c : s) {
    // Unsigned, so bytes from 0x80 up are not taken for control characters and UTF-8 passes
    // unchanged.
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", u);
      out += buf;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace hux::toml_text
