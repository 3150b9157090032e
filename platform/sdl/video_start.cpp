#include "platform/sdl/video_start.h"

#include <SDL.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace hux {

namespace {

// SDL's stand-ins for a screen: on a machine with no desktop SDL falls back to them and reports
// success, though nobody can see the window.
bool isVirtualDriver(std::string_view driver) {
  return driver == "offscreen" || driver == "dummy" || driver == "evdev";
}

// Whether SDL_VIDEODRIVER (a name, or a comma-separated list) names `driver`: then the stand-in
// is what the user asked for, a test's window, say.
bool askedFor(std::string_view driver) {
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  if (!asked) return false;
  std::string_view list(asked);
  while (!list.empty()) {
    std::size_t comma = std::min(list.find(','), list.size());
    std::string_view name = list.substr(0, comma);
    if (name.size() == driver.size() &&
        std::equal(name.begin(), name.end(), driver.begin(), [](char a, char b) {
          return std::tolower(static_cast<unsigned char>(a)) == b;
        })) {
      return true;
    }
    list.remove_prefix(std::min(comma + 1, list.size()));
  }
  return false;
}

bool compiledIn(std::string_view driver) {
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
    const char* name = SDL_GetVideoDriver(i);
    if (name && driver == name) return true;
  }
  return false;
}

// SDL's drivers in its own order, but for x11 and the stand-ins, as a list for its hint.
std::string driversBesideX11() {
  std::string list;
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
    const std::string_view name = SDL_GetVideoDriver(i) ? SDL_GetVideoDriver(i) : "";
    if (name.empty() || name == "x11" || isVirtualDriver(name)) continue;
    if (!list.empty()) list += ',';
    list += name;
  }
  return list;
}

// Standard error goes to a scratch file while it lives (to /dev/null if there is none). The
// video back-ends complain there about every desktop they do not find, which is no message for
// a player; but the X library's last word is the reason its display would not open.
class StderrHeld {
 public:
  StderrHeld() {
    std::fflush(stderr);
    file_ = std::tmpfile();
    const int target = file_ ? ::fileno(file_) : ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    saved_ = ::dup(STDERR_FILENO);
    if (saved_ >= 0 && target >= 0) ::dup2(target, STDERR_FILENO);
    if (!file_ && target >= 0) ::close(target);
  }
  ~StderrHeld() {
    std::fflush(stderr);
    if (saved_ >= 0) {
      ::dup2(saved_, STDERR_FILENO);
      ::close(saved_);
    }
    if (file_) std::fclose(file_);
  }
  StderrHeld(const StderrHeld&) = delete;
  StderrHeld& operator=(const StderrHeld&) = delete;

  // The last line written so far that holds more than blanks, trimmed, at most 200 characters
  // of printable ASCII (anything else becomes '?'); "" when there is none.
  std::string lastLine() const {
    if (!file_) return "";
    std::fflush(stderr);
    const int fd = ::fileno(file_);
    const off_t size = ::lseek(fd, 0, SEEK_END);
    if (size <= 0) return "";
    char tail[1024];
    const off_t from = std::max<off_t>(0, size - static_cast<off_t>(sizeof tail));
    const ssize_t n = ::pread(fd, tail, static_cast<std::size_t>(size - from), from);
    if (n <= 0) return "";
    std::string_view text(tail, static_cast<std::size_t>(n));
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    text = text.substr(
        text.find_last_of('\n') == std::string_view::npos ? 0 : text.find_last_of('\n') + 1);
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    std::string line(text.substr(0, 200));
    for (char& c : line) {
      if (c < ' ' || c > '~') c = '?';
    }
    return line;
  }

 private:
  std::FILE* file_ = nullptr;
  int saved_ = -1;
};

const char* orEmpty(const char* s) {
  return s ? s : "";
}

}  // namespace

VideoStart startVideo() {
  VideoStart v;
  const std::string display = orEmpty(std::getenv("DISPLAY"));
  std::string x11Problem;
  {
    StderrHeld held;
    if (!display.empty() && !std::getenv("SDL_VIDEODRIVER") && !SDL_GetHint(SDL_HINT_VIDEODRIVER) &&
        compiledIn("x11")) {
      SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
      v.up = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
      if (!v.up) {
        const std::string said = held.lastLine();
        x11Problem = "the X display \"" + display + "\" could not be opened";
        x11Problem += said.empty() ? std::string(" (SDL: ") + SDL_GetError() + ")" : ": " + said;
        // Another desktop may still be there (Wayland, with a stale DISPLAY); x11 is not asked
        // again, or a display that failed once would go unreported when it answers the second
        // time.
        const std::string others = driversBesideX11();
        if (!others.empty()) {
          SDL_SetHint(SDL_HINT_VIDEODRIVER, others.c_str());
          v.up = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        }
      }
      SDL_SetHint(SDL_HINT_VIDEODRIVER, nullptr);
    } else {
      v.up = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    }
  }
  if (!v.up) {
    v.problem = !x11Problem.empty() ? x11Problem
                                    : std::string("SDL's video did not start: ") + SDL_GetError();
    return v;
  }
  v.driver = orEmpty(SDL_GetCurrentVideoDriver());
  if (isVirtualDriver(v.driver) && !askedFor(v.driver)) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    v.problem = "SDL found no desktop, only its stand-in video driver \"" + v.driver + "\"";
    if (display.empty() && !std::getenv("WAYLAND_DISPLAY")) {
      v.problem += " (neither DISPLAY nor WAYLAND_DISPLAY is set)";
    }
    v.up = false;
    v.driver.clear();
  }
  return v;
}

}  // namespace hux
