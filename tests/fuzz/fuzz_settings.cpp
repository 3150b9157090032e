// Fuzz target: a settings file through the reader and through the rewrite that remembers the
// window. Every problem the reader reports is one line; a text the rewrite produces reads back
// with the window's values as remembered and no new problem, and remembering again changes
// nothing; a text it refuses comes back as it was, with one line saying why.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/sdl/settings.h"
#include "platform/sdl/settings_write.h"
#include "tests/fuzz/fuzz_machine.h"

namespace {

using hux::fuzz::require;

bool oneLineEach(const std::vector<std::string>& lines) {
  for (const std::string& l : lines) {
    if (l.find_first_of("\n\r") != std::string::npos) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const hux::SettingsRead before = hux::parseSettings(text, "f.toml");
  require(oneLineEach(before.problems));

  // The size drawn from the input, inside what the reader takes.
  const int width = 320 + static_cast<int>(size % 1000), height = 240 + static_cast<int>(size % 7);
  const bool fullscreen = size % 2 == 0;
  std::string why;
  const std::string after = hux::withWindowRemembered(text, width, height, fullscreen, why);
  require(why.find_first_of("\n\r") == std::string::npos);
  if (!why.empty()) {
    require(after == text);
    return 0;
  }
  const hux::SettingsRead read = hux::parseSettings(after, "f.toml");
  require(oneLineEach(read.problems));
  require(read.settings.window.width == width && read.settings.window.height == height &&
          read.settings.window.fullscreen == fullscreen);
  // A text that parsed whole before parses whole after: the rewrite adds no fault of its own.
  bool parsedWhole = true;
  for (const std::string& p : before.problems) {
    parsedWhole = parsedWhole && p.find("left out") == std::string::npos;
  }
  if (parsedWhole) {
    for (const std::string& p : read.problems) require(p.find("left out") == std::string::npos);
  }
  std::string again;
  require(hux::withWindowRemembered(after, width, height, fullscreen, again) == after);
  require(again.empty());
  return 0;
}
