/*
 * Chooses a free file name for a screenshot and, in a separate call, writes the picture as an
 * indexed PNG. screenshotPath() asks picturesFolder() for the desktop's folder, which takes the
 * environment variable or has picturesFolderIn() parse user-dirs.dirs. When that folder is unknown
 * or does not exist, the home folder and then the current one take its place.
 */
#include "platform/sdl/screenshot.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/png/png_io.h"

namespace hux {

namespace {

namespace fs = std::filesystem;

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

std::string picturesFolder(const std::string& home) {
  if (std::string folder = env("XDG_PICTURES_DIR"); !folder.empty()) return folder;
  // A relative XDG_CONFIG_HOME is to be ignored, as every program of the desktop ignores it.
  std::string config = env("XDG_CONFIG_HOME");
  if (config.empty() || config.front() != '/') config = home.empty() ? "" : home + "/.config";
  if (config.empty()) return {};
  // A file that cannot be opened leaves the text empty, and the parser then finds no folder.
  std::ifstream in(config + "/user-dirs.dirs");
  std::ostringstream text;
  text << in.rdbuf();
  return picturesFolderIn(text.str(), home);
}

}  // namespace

std::string picturesFolderIn(std::string_view text, const std::string& home) {
  constexpr std::string_view kKey = "XDG_PICTURES_DIR=\"";
  std::string found;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    std::string_view line = text.substr(0, end);
    // The last line may lack a newline; min keeps the removal within the text, as remove_prefix
    // past the end is undefined.
    text.remove_prefix(std::min(end + 1, text.size()));
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    if (line.substr(0, kKey.size()) != kKey) continue;
    line.remove_prefix(kKey.size());
    const std::size_t quote = line.find('"');
    if (quote == std::string_view::npos) continue;
    std::string_view value = line.substr(0, quote);
    // With home "/home/user", "$HOME/Pictures" gives "/home/user/Pictures". The check on value[5]
    // keeps out names that merely begin alike, such as "$HOMER/x".
    if (value.substr(0, 5) == "$HOME" && (value.size() == 5 || value[5] == '/')) {
      // With an empty home the path would come out as "/Pictures", at the root.
      if (home.empty()) continue;
      found = home + std::string(value.substr(5));
    } else if (value.substr(0, 1) == "/") {
      found = std::string(value);
    }
    // A later line wins, as it does for the shell that sources the file.
  }
  return found;
}

std::string screenshotPath(std::time_t when) {
  std::error_code ec;
  const std::string home = env("HOME");
  std::string folder = ".";
  if (const std::string pictures = picturesFolder(home);
      !pictures.empty() && fs::is_directory(pictures, ec)) {
    folder = pictures;
  } else if (!home.empty() && fs::is_directory(home, ec)) {
    folder = home;
  }
  std::tm local{};
  localtime_r(&when, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  const std::string base = folder + "/huxlerama-" + stamp;
  std::string path = base + ".png";
  for (int n = 2; fs::exists(path, ec); ++n) path = base + "-" + std::to_string(n) + ".png";
  return path;
}

std::string writeScreenshot(const std::string& path, const std::uint8_t* pixels,
                            const std::uint8_t* palette) {
  png::Rgb rgb{};
  // Reads rgb.size() bytes, so the palette must hold at least that many.
  std::copy(palette, palette + rgb.size(), rgb.begin());
  return png::writeIndexedPng(path, 320, 200, pixels, rgb, false);
}

}  // namespace hux
