#include "platform/sdl/screenshot.h"

#include <cstdlib>
#include <filesystem>

namespace hux {

std::string screenshotPath(std::time_t when) {
  namespace fs = std::filesystem;
  std::error_code ec;
  std::string folder = ".";
  const char* pictures = std::getenv("XDG_PICTURES_DIR");
  const char* home = std::getenv("HOME");
  if (pictures && *pictures && fs::is_directory(pictures, ec)) {
    folder = pictures;
  } else if (home && *home && fs::is_directory(home, ec)) {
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

}  // namespace hux
