#include "platform/sdl/sdl_host.h"

#include <SDL.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "platform/sdl/real_clock.h"
#include "platform/sdl/scancodes.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_screen.h"

namespace hux {

namespace {

// SDL's stand-ins for a screen: on a machine with no desktop SDL falls back to them and reports
// success, though nobody can see the window.
bool isVirtualDriver(std::string_view driver) {
  return driver == "offscreen" || driver == "dummy";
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

// Standard error goes to /dev/null while it lives. The sound libraries that SDL tries in turn
// (ALSA, JACK, ...) complain there about every device they do not find, and so do the video
// back-ends about every desktop they do not find: a machine without a sound card must play
// silently, and one without a display says so in the game's own line.
class StderrMuted {
 public:
  StderrMuted() {
    std::fflush(stderr);
    saved_ = ::dup(STDERR_FILENO);
    int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) ::dup2(null, STDERR_FILENO);
    if (null >= 0) ::close(null);
  }
  ~StderrMuted() {
    std::fflush(stderr);
    if (saved_ >= 0) {
      ::dup2(saved_, STDERR_FILENO);
      ::close(saved_);
    }
  }
  StderrMuted(const StderrMuted&) = delete;
  StderrMuted& operator=(const StderrMuted&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace

struct SdlHost::Impl {
  bool events = false, video = false, audioOn = false;
  std::string driver;
  std::unique_ptr<SdlScreen> screen;
  std::unique_ptr<SdlAudio> audio;
  RealClock clock{SDL_GetPerformanceFrequency()};

  // The span of the idle() being served, for stamping what arrives.
  EmuTime from = 0, until = 0, lastStamp = 0;
  // An Enter that went to Alt+Enter; its release is not the program's either.
  SDL_Scancode swallowed = SDL_SCANCODE_UNKNOWN;

  EmuTime stamp() {
    EmuTime t = std::clamp(clock.emuAt(SDL_GetPerformanceCounter()), from, until);
    lastStamp = std::max(lastStamp, t);
    return lastStamp;
  }

  void handle(const SDL_Event& e, std::vector<InputEvent>& out) {
    switch (e.type) {
      case SDL_QUIT:
        // The window's close button, or Ctrl+C in the terminal (SDL turns SIGINT into this).
        out.push_back({InputEvent::Kind::quit, 0, stamp()});
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        const SDL_Scancode code = e.key.keysym.scancode;
        const bool down = e.type == SDL_KEYDOWN;
        const bool enter = code == SDL_SCANCODE_RETURN || code == SDL_SCANCODE_KP_ENTER;
        if (down && enter && (e.key.keysym.mod & KMOD_ALT) && screen) {
          if (!e.key.repeat) screen->toggleFullscreen();
          swallowed = code;
          break;
        }
        if (!down && code == swallowed) {
          swallowed = SDL_SCANCODE_UNKNOWN;
          break;
        }
        PcKey key = pcKeyFromScancode(code);
        if (key == 0) break;
        out.push_back({down ? InputEvent::Kind::keyDown : InputEvent::Kind::keyUp, key, stamp(),
                       down && e.key.repeat != 0});
        break;
      }
      default:
        if (screen) screen->handle(e);
        break;
    }
  }
};

SdlHost::SdlHost(Options options) : impl_(std::make_unique<Impl>()) {
  Impl& m = *impl_;
  // The event queue first: it carries the interrupt signal even when nothing else opens.
  m.events = SDL_InitSubSystem(SDL_INIT_EVENTS) == 0;
  bool videoUp = false;
  if (m.events) {
    StderrMuted quiet;
    videoUp = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  }
  if (videoUp) {
    m.video = true;
    const char* driver = SDL_GetCurrentVideoDriver();
    m.driver = driver ? driver : "";
    if (!isVirtualDriver(m.driver) || askedFor(m.driver)) m.screen = SdlScreen::open(options);
    if (!m.screen) {
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      m.video = false;
      m.driver.clear();
    }
  }
  if (m.screen) {
    // Only keys matter; the pointer and text input would only wake the host for nothing.
    SDL_StopTextInput();
    for (Uint32 type :
         {SDL_MOUSEMOTION, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP, SDL_MOUSEWHEEL, SDL_FINGERMOTION,
          SDL_FINGERDOWN, SDL_FINGERUP, SDL_TEXTEDITING, SDL_TEXTINPUT, SDL_KEYMAPCHANGED}) {
      SDL_EventState(type, SDL_IGNORE);
    }
  }
  m.clock.anchor(0, SDL_GetPerformanceCounter());
  if (options.audio) {
    StderrMuted quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
      m.audioOn = true;
      m.audio = SdlAudio::open(m.clock);
      if (!m.audio) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        m.audioOn = false;
      }
    }
  }
}

SdlHost::~SdlHost() {
  Impl& m = *impl_;
  m.audio.reset();
  m.screen.reset();
  if (m.audioOn) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  if (m.video) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  if (m.events) SDL_QuitSubSystem(SDL_INIT_EVENTS);
  if (SDL_WasInit(0) == 0) SDL_Quit();
}

bool SdlHost::hasDisplay() const {
  return impl_->screen != nullptr;
}
bool SdlHost::hasAudio() const {
  return impl_->audio != nullptr;
}

EmuTime SdlHost::idle(EmuTime from, EmuTime until, std::vector<InputEvent>& events) {
  Impl& m = *impl_;
  until = std::max(until, from);
  if (m.clock.emuAt(SDL_GetPerformanceCounter()) - from > kMaxLagNs) {
    // Running fast to make up a pause would only replay it as a blur.
    m.clock.anchor(from, SDL_GetPerformanceCounter());
    if (m.audio) m.audio->setClock(m.clock);
  }
  m.from = from;
  m.until = until;
  m.lastStamp = from;
  const std::size_t first = events.size();
  SDL_Event e;
  for (;;) {
    if (m.events) {
      while (SDL_PollEvent(&e)) m.handle(e, events);
    }
    if (events.size() > first) return m.lastStamp;
    const EmuTime reached = m.clock.emuAt(SDL_GetPerformanceCounter());
    if (reached >= until) return until;
    // Whole milliseconds rounded up: the wait ends at the moment or just after, never before.
    const int ms = static_cast<int>((until - reached + kNsPerMs - 1) / kNsPerMs);
    if (m.screen) {
      if (SDL_WaitEventTimeout(&e, ms)) m.handle(e, events);
    } else {
      // With no window SDL has nothing to wait on but its own polling; a few milliseconds at a
      // time keep an interrupt signal prompt.
      SDL_Delay(static_cast<Uint32>(std::min(ms, 5)));
    }
  }
}

void SdlHost::present(EmuTime, const std::uint8_t* pixels, const std::uint8_t* dac,
                      const ScreenRect&) {
  if (impl_->screen) impl_->screen->show(pixels, dac);
}

void SdlHost::videoMode(EmuTime, std::uint8_t) {
  // Text mode shows nothing, and a new graphics mode nothing until its first picture.
  if (impl_->screen) impl_->screen->showBlack();
}

void SdlHost::speaker(EmuTime at, std::uint32_t divisor) {
  if (impl_->audio) impl_->audio->speaker(at, divisor);
}

void SdlHost::textLine(std::string_view line, bool error) {
  std::ostream& out = error ? std::cerr : std::cout;
  out << line << '\n' << std::flush;
}

std::string SdlHost::videoDriver() const {
  return impl_->driver;
}

std::string SdlHost::presenterName() const {
  return impl_->screen ? impl_->screen->presenterName() : std::string();
}

std::optional<std::pair<int, int>> SdlHost::windowSize() const {
  if (!impl_->screen) return std::nullopt;
  return impl_->screen->size();
}

std::optional<std::uint32_t> SdlHost::windowPixel(int x, int y) const {
  if (!impl_->screen) return std::nullopt;
  return impl_->screen->pixel(x, y);
}

void SdlHost::resizeWindow(int width, int height) {
  if (impl_->screen) impl_->screen->resize(width, height);
}

}  // namespace hux
