#include "platform/sdl/sdl_host.h"

#include <SDL.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>

#include "platform/pc/timing.h"
#include "platform/player/player_input.h"
#include "platform/sdl/gamepad.h"
#include "platform/sdl/real_clock.h"
#include "platform/sdl/scancodes.h"
#include "platform/sdl/screenshot.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_screen.h"
#include "platform/sdl/video_start.h"

namespace hux {

namespace {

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

// SIGINT and SIGTERM end the run as the close button does, but the exit code tells them apart;
// the handler only notes the signal and wakes the host's wait through a pipe.
volatile std::sig_atomic_t caughtSignal = 0;
int signalPipe[2] = {-1, -1};

// Whether no pixel of the picture has a colour other than black.
bool isBlack(const std::uint8_t* pixels, const std::uint8_t* dac) {
  bool lit[256];
  for (int i = 0; i < 256; ++i) {
    lit[i] = ((dac[3 * i] | dac[3 * i + 1] | dac[3 * i + 2]) & 0x3F) != 0;
  }
  for (int i = 0; i < 320 * 200; ++i) {
    if (lit[pixels[i]]) return false;
  }
  return true;
}

void onSignal(int sig) {
  caughtSignal = sig;
  if (signalPipe[1] >= 0) {
    const char c = 1;
    [[maybe_unused]] ssize_t n = ::write(signalPipe[1], &c, 1);
  }
}

// How often SDL is asked for news with nothing on the X connection: gamepads (read in SDL's
// pump) need it often, plugging one in does not.
constexpr EmuTime kPadPumpNs = 8 * kNsPerMs;
constexpr EmuTime kQuietPumpNs = 100 * kNsPerMs;
// With no gamepad, a sleep to a moment that ends at most this long after the pump is due is
// slept whole and the pump comes when it ends: a program that plays wakes for its frames alone
// (a fifth of its wake-ups standing went to the pump), and SDL's news is a frame later at most.
constexpr EmuTime kQuietPumpSlackNs = kQuietPumpNs / 2;
// A picture goes out at most this long before its moment. The monitor takes it 1.18 ms after the
// vertical sync begins, and a program that woke for the sync waits for nothing else in between:
// that wait costs no wake-up of its own, and the picture still goes out within its retrace.
constexpr EmuTime kPictureEarlyNs = timing::frameStart(1) - timing::vsyncStart(0) + 300'000;
// How far the emulated clock may run ahead of the real one while the program only waits: a wait
// shorter than this is passed at once, a longer one is slept to its very moment. Nothing the
// program does can be seen or heard early for it: a picture waits for its moment in present(),
// the sound plays a margin behind the clock whatever the program hands over early, and a key is
// stamped with the moment the program reaches when the host reads it. One retrace and the
// picture's margin: a program that waits for two retraces a frame, as the game does, is woken
// once a frame, at the second.
constexpr EmuTime kLeadNs = timing::frameStart(1) + kPictureEarlyNs;
// What is left of a wait already slept that is not worth another sleep: the real clock's and
// the sleep's clock may differ by that much.
constexpr EmuTime kPassNs = 200'000;

// A desktop key's place, and what it types when that is a letter or a digit (SDL's keycode for
// them is the character itself).
HostKey placeOf(const SDL_Keysym& k) {
  return k.scancode == SDL_SCANCODE_PAUSE ? kPauseKey : pcKeyFromScancode(k.scancode);
}
char typedBy(const SDL_Keysym& k) {
  const bool alnum = (k.sym >= 'a' && k.sym <= 'z') || (k.sym >= '0' && k.sym <= '9');
  return alnum ? static_cast<char>(k.sym) : 0;
}

}  // namespace

struct SdlHost::Impl {
  Options options;
  bool events = false, video = false, audioOn = false, audioWanted = false;
  std::string driver;
  // Why there is no window, for the line under the program's first error line.
  std::string videoProblem;
  std::unique_ptr<SdlScreen> screen;
  std::unique_ptr<SdlAudio> audio;
  RealClock clock{SDL_GetPerformanceFrequency()};
  PlayerInput input;
  std::unique_ptr<Gamepads> pads;
  std::vector<Gamepads::Event> padEvents;
  struct sigaction oldInt {
  }, oldTerm{};
  bool ownInt = false, ownTerm = false;
  int stopSignal = 0;
  bool quitSent = false;

  // The span of the idle() being served, for stamping what arrives.
  EmuTime from = 0, until = 0, lastStamp = 0;
  // The counter reading at which the note shown goes, when one is.
  std::optional<std::uint64_t> noteUntil;
  // The key held for rewind, while it is held; and a quit that came while rewinding, for the
  // next idle().
  std::optional<HostKey> rewindKey;
  bool quitPending = false;
  // When SDL is next asked for news regardless of the X connection, in counter ticks.
  std::uint64_t nextPump = 0;
  bool pumpNow = true;

  bool paused() const { return input.paused(); }
  bool padsPlugged() const { return pads && pads->any(); }

  void openAudio() {
    if (!audioWanted) return;
    audioWanted = false;
    const std::uint64_t before = SDL_GetPerformanceCounter();
    std::string why;
    {
      StderrMuted quiet;
      if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        audioOn = true;
        audio = SdlAudio::open(clock);
        if (!audio) {
          why = SDL_GetError();
          SDL_QuitSubSystem(SDL_INIT_AUDIO);
          audioOn = false;
        }
      } else {
        why = SDL_GetError();
      }
    }
    if (!audio && screen) {
      // The game plays on silently, but the player is told why there is no sound (without a
      // window it ends at once, with the line that says so).
      std::cerr << "huxlerama: no sound device could be opened"
                << (why.empty() ? std::string() : " (" + why + ")") << "; playing without sound"
                << std::endl;
    }
    // The emulated clock stands still while the card is looked for, as a slow disk would stop
    // it: the program does not rush to catch up afterwards.
    if (!paused()) clock.anchor(clock.emuAt(before), SDL_GetPerformanceCounter());
    if (!audio) return;
    audio->setClock(clock);
    audio->setVolume(std::clamp(options.volume, 0, 100));
    if (paused()) audio->pause(true);
  }

  EmuTime stamp() {
    if (paused()) return lastStamp = std::max(lastStamp, input.pausedAt());
    EmuTime t = std::clamp(clock.emuAt(SDL_GetPerformanceCounter()), from, until);
    lastStamp = std::max(lastStamp, t);
    return lastStamp;
  }

  void quit(std::vector<InputEvent>& out) {
    if (quitSent) return;
    quitSent = true;
    out.push_back({InputEvent::Kind::quit, 0, stamp()});
  }

  // What the player's side made of something that came in.
  void react(PlayerInput::Reaction r) {
    if (r.pause == Pause::Change::began) {
      if (audio) audio->pause(true);
      if (screen) screen->setPaused(true);
    } else if (r.pause == Pause::Change::ended) {
      // The clock goes on from the moment it stopped at: no catch-up, no gap in the program.
      clock.anchor(input.pausedAt(), SDL_GetPerformanceCounter());
      if (audio) {
        audio->setClock(clock);
        audio->pause(false);
      }
      if (screen) screen->setPaused(false);
      lastStamp = std::max(lastStamp, input.pausedAt());
    }
    switch (r.action) {
      case HostAction::screenshot:
        screenshot();
        break;
      case HostAction::fullscreen:
        if (screen) screen->toggleFullscreen();
        break;
      case HostAction::rewind:
        // Held, not pressed: handle() follows the key; the program hears of the press.
      case HostAction::quickSave:
      case HostAction::quickLoad:
        if (options.onPlayerAction) options.onPlayerAction(r.action);
        break;
      case HostAction::pause:
      case HostAction::none:
        break;
    }
  }

  void screenshot() {
    if (!options.writePng) return;
    if (!screen || !screen->hasPicture()) {
      std::cout << "No picture to save: the screen is in text mode" << std::endl;
      return;
    }
    std::uint8_t palette[768];
    for (int i = 0; i < 768; ++i) {
      const std::uint8_t v = screen->dac()[i] & 0x3F;
      palette[i] = static_cast<std::uint8_t>((v << 2) | (v >> 4));
    }
    const std::string path = screenshotPath(std::time(nullptr));
    const std::string error = options.writePng(path, screen->pixels(), palette);
    if (error.empty()) {
      std::cout << "Screenshot saved to " << path << std::endl;
      const std::size_t slash = path.find_last_of('/');
      showNote("Saved " + (slash == std::string::npos ? path : path.substr(slash + 1)));
    } else {
      std::cerr << "huxlerama: screenshot: " << error << std::endl;
    }
  }

  // A line over the picture for kNoteMs.
  void showNote(std::string_view text) {
    if (!screen) return;
    screen->setNote(std::string(text));
    noteUntil = SDL_GetPerformanceCounter() +
                static_cast<std::uint64_t>(kNoteMs) * SDL_GetPerformanceFrequency() / 1000;
  }

  void handle(const SDL_Event& e, std::vector<InputEvent>& out) {
    switch (e.type) {
      case SDL_QUIT:
        // The window's close button.
        quit(out);
        break;
      case SDL_SYSWMEVENT:
        if (screen && screen->x11() && e.syswm.msg && screen->x11()->destroyedBy(*e.syswm.msg)) {
          quit(out);
        }
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        const SDL_Scancode code = e.key.keysym.scancode;
        const bool down = e.type == SDL_KEYDOWN;
        const HostKey place = placeOf(e.key.keysym);
        if (place == 0) break;  // a key the PC keyboard has not, which stands for nothing
        const bool enter = code == SDL_SCANCODE_RETURN || code == SDL_SCANCODE_KP_ENTER;
        if (down && enter && (e.key.keysym.mod & KMOD_ALT) && !input.keyDown(place)) {
          // Alt+Enter is the window's; the Enter's release is not the program's either.
          react(input.keyAs(place, {0, HostAction::fullscreen}, true, stamp(), out));
          break;
        }
        const PlayerInput::Reaction r = input.key(place, typedBy(e.key.keysym), down, stamp(), out);
        if (down && r.action == HostAction::rewind) rewindKey = place;
        if (!down && rewindKey == place) rewindKey.reset();
        react(r);
        break;
      }
      case SDL_WINDOWEVENT:
        if (screen && e.window.windowID == screen->windowId()) {
          switch (e.window.event) {
            case SDL_WINDOWEVENT_FOCUS_LOST:
            case SDL_WINDOWEVENT_FOCUS_GAINED:
              // The keys the window no longer hears are all let go, the rewind's too.
              rewindKey.reset();
              react(input.focus(e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED, stamp(), out));
              break;
            case SDL_WINDOWEVENT_MINIMIZED:
              react(input.minimised(true, stamp(), out));
              break;
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_MAXIMIZED:
              react(input.minimised(false, stamp(), out));
              break;
            default:
              break;
          }
        }
        if (screen) screen->handle(e);
        break;
      default:
        if (pads && pads->handle(e, padEvents)) {
          for (const Gamepads::Event& p : padEvents) {
            switch (p.kind) {
              case Gamepads::Event::Kind::button:
                react(input.padButton(p.pad, p.index, p.value != 0, stamp(), out));
                break;
              case Gamepads::Event::Kind::axis:
                react(input.padAxis(p.pad, p.index, p.value, stamp(), out));
                break;
              case Gamepads::Event::Kind::gone:
                input.padGone(p.pad, stamp(), out);
                break;
            }
          }
          padEvents.clear();
        } else if (screen) {
          screen->handle(e);
        }
        break;
    }
  }

  // Everything SDL has for us.
  void pump(std::vector<InputEvent>& out) {
    SDL_PumpEvents();
    SDL_Event e;
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) handle(e, out);
    if (screen && screen->x11() && screen->x11()->gone()) quit(out);
    const EmuTime next = padsPlugged() ? kPadPumpNs : kQuietPumpNs;
    nextPump = SDL_GetPerformanceCounter() +
               static_cast<std::uint64_t>(next) * SDL_GetPerformanceFrequency() / 1'000'000'000;
    pumpNow = false;
  }

  // Sleeps up to `ns` nanoseconds (-1: until something happens) or until SDL is due to be
  // asked again (unless the sleep ends soon after), waking for the X connection or a signal.
  // The timeout is the time left to the moment, to the nanosecond, so one sleep ends there: no
  // rounding to milliseconds and no second sleep for the rest.
  void wait(EmuTime ns, std::vector<InputEvent>& out) {
    const std::uint64_t now = SDL_GetPerformanceCounter();
    const std::uint64_t hz = SDL_GetPerformanceFrequency();
    const EmuTime toPump = now >= nextPump ? 0 : ticksToNs(nextPump - now, hz);
    const EmuTime timeout = ns < 0 ? toPump
                            : !padsPlugged() && ns <= toPump + kQuietPumpSlackNs
                                ? ns
                                : std::min(ns, toPump);
    X11Link* x = screen ? screen->x11() : nullptr;
    if (!x && screen) {
      // Another video driver: SDL waits on its own connection, in whole milliseconds.
      SDL_Event e;
      const int ms = static_cast<int>((timeout + kNsPerMs - 1) / kNsPerMs);
      if (SDL_WaitEventTimeout(&e, std::max(ms, 1))) handle(e, out);
      return;
    }
    // Until the server says it has read the last picture, its note would wake the host a moment
    // after every picture for nothing: a sleep to a moment leaves the connection unwatched then,
    // and reads what came when it ends. The program reads its keys at the moment it reaches all
    // the same; only a wait for news alone (a pause) watches throughout.
    sleep(timeout, x && (ns < 0 || !screen->pictureInFlight()));
  }

  // Sleeps `ns` nanoseconds, or until a signal comes, or news on the X connection when `watch`.
  // The connection is read when the sleep ends unwatched or with news: a picture's note needs
  // no pump of SDL's, only other news (or a connection gone wrong) does.
  void sleep(EmuTime ns, bool watch) {
    X11Link* x = screen ? screen->x11() : nullptr;
    pollfd fds[2] = {{signalPipe[0], POLLIN, 0}, {x ? x->fd() : -1, POLLIN, 0}};
    const timespec span{static_cast<time_t>(ns / 1'000'000'000),
                        static_cast<long>(ns % 1'000'000'000)};
    if (::ppoll(fds, watch ? 2 : 1, &span, nullptr) > 0 && (fds[0].revents & POLLIN)) {
      char buffer[16];
      while (::read(signalPipe[0], buffer, sizeof buffer) > 0) {
      }
    }
    if (x && (!watch || fds[1].revents)) {
      pumpNow = pumpNow || (watch && (fds[1].revents & (POLLERR | POLLHUP)) != 0) ||
                screen->newsForSdl(true);
    }
  }

  // Holds a picture of the moment `at` back until at most kPictureEarlyNs before it, when the
  // program has run ahead of the real clock (never longer than the clock may run ahead); news
  // that comes meanwhile waits for the next idle().
  void holdPicture(EmuTime at) {
    at = std::min(at, clock.emuAt(SDL_GetPerformanceCounter()) + kLeadNs);
    for (;;) {
      if (caughtSignal != 0) return;
      const EmuTime left = at - clock.emuAt(SDL_GetPerformanceCounter());
      if (left <= kPictureEarlyNs) return;
      X11Link* x = screen ? screen->x11() : nullptr;
      sleep(left, x && !screen->pictureInFlight());
    }
  }
};

SdlHost::SdlHost(Options options) : impl_(std::make_unique<Impl>()) {
  Impl& m = *impl_;
  // The PC is switched on now: its first pictures are black while the window opens, so the
  // clock runs from here, and the first picture with something on it is not kept waiting for
  // the window's tens of milliseconds on top of the program's own.
  const std::uint64_t switchedOn = SDL_GetPerformanceCounter();
  m.options = std::move(options);
  const Options& o = m.options;
  m.input = PlayerInput(o.bindings, o.pauseOnFocusLoss);
  if (signalPipe[0] < 0 && ::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    signalPipe[0] = signalPipe[1] = -1;
  }
  caughtSignal = 0;
  // The signals are the host's own: SDL would make both a plain quit. A signal that someone
  // already ignores (a shell does for a background job) stays ignored.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  struct sigaction act {};
  act.sa_handler = &onSignal;
  sigemptyset(&act.sa_mask);
  if (::sigaction(SIGINT, nullptr, &m.oldInt) == 0 && m.oldInt.sa_handler != SIG_IGN) {
    m.ownInt = ::sigaction(SIGINT, &act, nullptr) == 0;
  }
  if (::sigaction(SIGTERM, nullptr, &m.oldTerm) == 0 && m.oldTerm.sa_handler != SIG_IGN) {
    m.ownTerm = ::sigaction(SIGTERM, &act, nullptr) == 0;
  }
  m.events = SDL_InitSubSystem(SDL_INIT_EVENTS) == 0;
  const VideoStart video =
      m.events ? startVideo()
               : VideoStart{false, "", std::string("SDL did not start: ") + SDL_GetError()};
  m.videoProblem = video.problem;
  if (video.up) {
    m.video = true;
    m.driver = video.driver;
    SDL_ClearError();
    m.screen = SdlScreen::open(o);
    if (!m.screen) {
      m.videoProblem = std::string("the window could not be opened: ") + SDL_GetError();
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      m.video = false;
      m.driver.clear();
    }
  }
  if (m.screen) {
    // Only keys matter; the pointer and text input would only wake the host for nothing. The
    // joystick's own events stay: SDL makes the game controller's out of them.
    SDL_StopTextInput();
    for (Uint32 type :
         {SDL_MOUSEMOTION, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP, SDL_MOUSEWHEEL, SDL_FINGERMOTION,
          SDL_FINGERDOWN, SDL_FINGERUP, SDL_TEXTEDITING, SDL_TEXTINPUT, SDL_KEYMAPCHANGED}) {
      SDL_EventState(type, SDL_IGNORE);
    }
    if (o.gamepads) {
      // Controllers are opened as their "added" events arrive, those present at start included.
      StderrMuted quiet;
      m.pads = Gamepads::open();
    }
  }
  m.clock.anchor(0, switchedOn);
  // Finding the sound card can take a tenth of a second (more without one): with a window it
  // waits for the first picture that is not black, or the first tone if that comes sooner.
  m.audioWanted = o.audio;
  if (!m.screen) m.openAudio();
}

SdlHost::~SdlHost() {
  Impl& m = *impl_;
  m.audio.reset();
  m.screen.reset();
  m.pads.reset();
  if (m.audioOn) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  if (m.video) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  if (m.events) SDL_QuitSubSystem(SDL_INIT_EVENTS);
  if (SDL_WasInit(0) == 0) SDL_Quit();
  if (m.ownInt) ::sigaction(SIGINT, &m.oldInt, nullptr);
  if (m.ownTerm) ::sigaction(SIGTERM, &m.oldTerm, nullptr);
}

bool SdlHost::hasDisplay() const {
  return impl_->screen != nullptr;
}
bool SdlHost::hasAudio() const {
  impl_->openAudio();
  return impl_->audio != nullptr;
}

EmuTime SdlHost::idle(EmuTime from, EmuTime until, std::vector<InputEvent>& events) {
  Impl& m = *impl_;
  until = std::max(until, from);
  if (!m.paused() && m.clock.emuAt(SDL_GetPerformanceCounter()) - from > kMaxLagNs) {
    // Running fast to make up a pause would only replay it as a blur.
    m.clock.anchor(from, SDL_GetPerformanceCounter());
    if (m.audio) m.audio->setClock(m.clock);
  }
  m.from = from;
  m.until = until;
  m.lastStamp = from;
  if (m.quitPending) {
    m.quitPending = false;
    events.push_back({InputEvent::Kind::quit, 0, from});
    return from;
  }
  const std::size_t first = events.size();
  bool sleeping = false;
  for (;;) {
    if (caughtSignal != 0 && m.stopSignal == 0) {
      m.stopSignal = caughtSignal;
      m.quit(events);
    }
    if (m.events) {
      X11Link* x = m.screen ? m.screen->x11() : nullptr;
      if (m.pumpNow || SDL_GetPerformanceCounter() >= m.nextPump ||
          (x && x->queued() && m.screen->newsForSdl(false))) {
        m.pump(events);
      }
    }
    if (m.quitSent && events.size() > first) return m.lastStamp;
    if (m.noteUntil && SDL_GetPerformanceCounter() >= *m.noteUntil) {
      m.noteUntil.reset();
      if (m.screen) m.screen->setNote("");
    }
    EmuTime left = -1;
    if (!m.paused()) {
      if (events.size() > first) return m.lastStamp;
      left = until - m.clock.emuAt(SDL_GetPerformanceCounter());
      // The moment counts as come: the emulated moment is the same either way, only the real
      // one is a little early. A wait once begun is slept to its moment, even when news woke
      // the host on the way: only then is the clock never ahead when a long wait ends.
      if (left < (sleeping ? kPassNs : kLeadNs)) return until;
      sleeping = true;
    }
    m.wait(left, events);
  }
}

void SdlHost::showNote(std::string_view text) {
  impl_->showNote(text);
}

std::string SdlHost::note() const {
  return impl_->screen ? impl_->screen->note() : std::string();
}

bool SdlHost::rewindHeld() const {
  return impl_->rewindKey.has_value();
}

bool SdlHost::rewindFor(std::int64_t ns) {
  Impl& m = *impl_;
  const std::uint64_t end =
      SDL_GetPerformanceCounter() + static_cast<std::uint64_t>(std::max<std::int64_t>(ns, 0)) *
                                        SDL_GetPerformanceFrequency() / 1'000'000'000;
  // The keys pressed meanwhile go nowhere: the program is not running.
  std::vector<InputEvent> swallowed;
  for (;;) {
    if (caughtSignal != 0 && m.stopSignal == 0) {
      m.stopSignal = caughtSignal;
      m.quit(swallowed);
    }
    if (m.events) m.pump(swallowed);
    if (m.quitSent || !m.rewindKey) break;
    const std::uint64_t now = SDL_GetPerformanceCounter();
    if (now >= end) break;
    const std::uint64_t ticks = std::min(end - now, SDL_GetPerformanceFrequency());
    m.wait(ticksToNs(ticks, SDL_GetPerformanceFrequency()), swallowed);
  }
  for (const InputEvent& e : swallowed) {
    if (e.kind == InputEvent::Kind::quit) m.quitPending = true;
  }
  if (m.noteUntil && SDL_GetPerformanceCounter() >= *m.noteUntil) {
    m.noteUntil.reset();
    if (m.screen) m.screen->setNote("");
  }
  return m.rewindKey.has_value() && !m.quitSent;
}

void SdlHost::clockSetTo(EmuTime at) {
  Impl& m = *impl_;
  m.clock.anchor(at, SDL_GetPerformanceCounter());
  if (m.audio) m.audio->setClock(m.clock);
  m.lastStamp = at;
}

void SdlHost::present(EmuTime at, const std::uint8_t* pixels, const std::uint8_t* dac,
                      const ScreenRect& changed) {
  Impl& m = *impl_;
  if (m.screen && !m.paused()) m.holdPicture(at);
  if (m.screen) m.screen->show(pixels, dac, changed);
  if (m.audioWanted && !isBlack(pixels, dac)) m.openAudio();
}

void SdlHost::videoMode(EmuTime, std::uint8_t) {
  // Text mode shows nothing, and a new graphics mode nothing until its first picture.
  if (impl_->screen) impl_->screen->showBlack();
}

void SdlHost::speaker(EmuTime at, std::uint32_t divisor) {
  impl_->openAudio();
  if (impl_->audio) impl_->audio->speaker(at, divisor);
}

void SdlHost::textLine(std::string_view line, bool error) {
  std::ostream& out = error ? std::cerr : std::cout;
  out << line << '\n';
  // The program's own line says that there is no display; the host's says why, once.
  if (error && !impl_->screen && !impl_->videoProblem.empty()) {
    out << "huxlerama: " << impl_->videoProblem << '\n';
    impl_->videoProblem.clear();
  }
  out << std::flush;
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

bool SdlHost::paused() const {
  return impl_->paused();
}

std::uint32_t SdlHost::windowId() const {
  return impl_->screen ? impl_->screen->windowId() : 0;
}

int SdlHost::stopSignal() const {
  return impl_->stopSignal;
}

std::optional<SdlHost::WindowState> SdlHost::windowState() const {
  if (!impl_->screen) return std::nullopt;
  auto [w, h] = impl_->screen->windowedSize();
  return WindowState{w, h, impl_->screen->fullscreen()};
}

}  // namespace hux
