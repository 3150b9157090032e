// The SDL host on SDL's offscreen video and dummy audio drivers: the program's pictures reach the
// window, the desktop's keys reach the BIOS buffer, a closed window or Ctrl+C ends the program,
// and the real clock paces the emulated one.

#include "platform/sdl/sdl_host.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <string_view>
#include <thread>

#include "platform/pc/pc.h"

namespace hux {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

class SdlHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
  }
};

void pushKey(SDL_Scancode code, bool down, bool repeat = false, Uint16 mod = KMOD_NONE) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.repeat = repeat ? 1 : 0;
  e.key.keysym.scancode = code;
  e.key.keysym.mod = mod;
  ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

std::uint16_t readKey(Pc& pc) {
  Registers r;
  pc.int16(r);  // AH 0: waits for a key
  return r.ax;
}

void setColour(Pc& pc, std::uint8_t index, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  pc.out(0x3C8, index);
  pc.out(0x3C9, r);
  pc.out(0x3C9, g);
  pc.out(0x3C9, b);
}

TEST_F(SdlHostTest, TheProgramsPictureReachesTheWindowSharpAndLetterboxed) {
  for (SdlHost::Presenter presenter :
       {SdlHost::Presenter::windowSurface, SdlHost::Presenter::renderer}) {
    // The offscreen driver's renderer is SDL's own software one, which reads back what it showed.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SdlHost host({.width = 1000, .height = 720, .presenter = presenter, .audio = false});
    ASSERT_TRUE(host.hasDisplay());
    SCOPED_TRACE(host.presenterName());
    EXPECT_EQ(host.videoDriver(), "offscreen");
    if (presenter == SdlHost::Presenter::renderer) {
      EXPECT_EQ(host.presenterName(), "renderer software");
    }

    Pc pc(host);
    Registers r;
    r.ax = 0x0013;
    pc.int10(r);
    setColour(pc, 7, 63, 32, 1);  // shown as ff 82 04
    setColour(pc, 9, 0, 16, 63);  // shown as 00 41 ff
    std::uint8_t* vram = pc.segment(Pc::kVgaSegment);
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) vram[y * 320 + x] = x < 160 ? 7 : 9;
    }
    pc.advanceBy(30 * kNsPerMs);  // a retrace shows it

    // 1000 x 720 holds a 960 x 720 picture between bars 20 pixels wide; every picture pixel is
    // exactly 3 wide there, so the middle edge falls between two output columns.
    EXPECT_EQ(host.windowPixel(20 + 240, 360), 0xFF8204u);
    EXPECT_EQ(host.windowPixel(20 + 479, 100), 0xFF8204u);
    EXPECT_EQ(host.windowPixel(20 + 480, 100), 0x0041FFu);
    EXPECT_EQ(host.windowPixel(20 + 959, 719), 0x0041FFu);
    EXPECT_EQ(host.windowPixel(5, 360), 0u);
    EXPECT_EQ(host.windowPixel(995, 10), 0u);

    // A taller window puts the bars above and below.
    host.resizeWindow(960, 800);
    pc.advanceBy(30 * kNsPerMs);
    EXPECT_EQ(host.windowSize(), std::make_pair(960, 800));
    EXPECT_EQ(host.windowPixel(100, 20), 0u);
    EXPECT_EQ(host.windowPixel(100, 400), 0xFF8204u);
    EXPECT_EQ(host.windowPixel(900, 400), 0x0041FFu);

    r.ax = 0x0003;  // text mode: the window goes dark
    pc.int10(r);
    EXPECT_EQ(host.windowPixel(100, 400), 0u);
  }
}

TEST_F(SdlHostTest, DesktopKeysReachTheBiosBufferWithoutTheDesktopsRepeat) {
  SdlHost host({.presenter = SdlHost::Presenter::windowSurface});
  ASSERT_TRUE(host.hasDisplay());
  EXPECT_TRUE(host.hasAudio());  // the dummy driver plays to nowhere
  Pc pc(host);
  struct Case {
    SDL_Scancode modifier;
    SDL_Scancode key;
    std::uint16_t word;
  };
  for (const Case& c : {
           Case{SDL_SCANCODE_UNKNOWN, SDL_SCANCODE_D, 0x2064},
           Case{SDL_SCANCODE_LSHIFT, SDL_SCANCODE_D, 0x2044},
           Case{SDL_SCANCODE_LALT, SDL_SCANCODE_D, 0x2000},
           Case{SDL_SCANCODE_UNKNOWN, SDL_SCANCODE_UP, 0x4800},
           Case{SDL_SCANCODE_UNKNOWN, SDL_SCANCODE_SPACE, 0x3920},
           Case{SDL_SCANCODE_UNKNOWN, SDL_SCANCODE_TAB, 0x0F09},
       }) {
    SCOPED_TRACE(SDL_GetScancodeName(c.key));
    if (c.modifier != SDL_SCANCODE_UNKNOWN) pushKey(c.modifier, true);
    pushKey(c.key, true);
    pushKey(c.key, true, /*repeat=*/true);
    pushKey(c.key, true, /*repeat=*/true);
    pushKey(c.key, false);
    if (c.modifier != SDL_SCANCODE_UNKNOWN) pushKey(c.modifier, false);
    EXPECT_EQ(readKey(pc), c.word);
    pc.advanceBy(50 * kNsPerMs);
    EXPECT_EQ(pc.keyboard().bufferedKeys(), 0u);
  }

  // Alt+Enter is the window's (full screen and back); the program sees neither Enter.
  pushKey(SDL_SCANCODE_LALT, true);
  pushKey(SDL_SCANCODE_RETURN, true, false, KMOD_LALT);
  pushKey(SDL_SCANCODE_RETURN, false, false, KMOD_LALT);
  pushKey(SDL_SCANCODE_LALT, false);
  pushKey(SDL_SCANCODE_N, true);
  pushKey(SDL_SCANCODE_N, false);
  EXPECT_EQ(readKey(pc), 0x316E);
}

TEST_F(SdlHostTest, ClosingTheWindowOrAnInterruptEndsTheProgramAtOnce) {
  // SDL leaves alone a signal that someone already ignores, as a shell does for a background job.
  std::signal(SIGINT, SIG_DFL);
  for (bool signal : {false, true}) {
    SCOPED_TRACE(signal ? "SIGINT" : "window closed");
    SdlHost host({.presenter = SdlHost::Presenter::windowSurface, .audio = false});
    Pc pc(host);
    if (signal) {
      std::raise(SIGINT);  // SDL turns it into a quit event
    } else {
      SDL_Event e{};
      e.type = SDL_QUIT;
      SDL_PushEvent(&e);
    }
    auto start = Clock::now();
    try {
      for (int i = 0; i < 100; ++i) pc.idle();
      ADD_FAILURE() << "the program went on";
    } catch (const ProgramExit& e) {
      EXPECT_EQ(e.code, 0);
    }
    EXPECT_EQ(host.stopSignal(), signal ? SIGINT : 0);
    EXPECT_LT(Clock::now() - start, milliseconds(500));
  }
}

TEST_F(SdlHostTest, IdleSleepsUntilTheMomentAndReturnsEarlyForInput) {
  SdlHost host({.presenter = SdlHost::Presenter::windowSurface, .audio = false});
  std::vector<InputEvent> events;
  // Tie the clocks afresh: the construction may have taken a while.
  std::this_thread::sleep_for(milliseconds(SdlHost::kMaxLagNs / kNsPerMs + 50));
  auto start = Clock::now();
  EXPECT_EQ(host.idle(0, 30 * kNsPerMs, events), 30 * kNsPerMs);
  EXPECT_GE(Clock::now() - start, milliseconds(29));
  EXPECT_TRUE(events.empty());

  // A little behind: made up at once, no sleep.
  std::this_thread::sleep_for(milliseconds(50));
  start = Clock::now();
  EXPECT_EQ(host.idle(30 * kNsPerMs, 50 * kNsPerMs, events), 50 * kNsPerMs);
  EXPECT_LT(Clock::now() - start, milliseconds(15));

  // A key during a long wait: back at once, the key stamped inside the span waited.
  std::thread typist([] {
    std::this_thread::sleep_for(milliseconds(20));
    pushKey(SDL_SCANCODE_Y, true);
  });
  const EmuTime from = 50 * kNsPerMs, until = from + 5'000 * kNsPerMs;
  start = Clock::now();
  EmuTime reached = host.idle(from, until, events);
  typist.join();
  EXPECT_LT(Clock::now() - start, milliseconds(1'000));
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, InputEvent::Kind::keyDown);
  EXPECT_GE(events[0].at, from);
  EXPECT_LE(events[0].at, reached);
  EXPECT_LT(reached, until);
}

TEST_F(SdlHostTest, TheClockRunsAheadOverShortWaitsAndAPictureWaitsForItsMoment) {
  SdlHost host({.presenter = SdlHost::Presenter::windowSurface, .audio = false});
  std::vector<InputEvent> events;
  std::this_thread::sleep_for(milliseconds(SdlHost::kMaxLagNs / kNsPerMs + 50));
  // Tied afresh at 0 by the first wait, which is so short that it is passed.
  auto start = Clock::now();
  EXPECT_EQ(host.idle(0, 14 * kNsPerMs, events), 14 * kNsPerMs);
  EXPECT_LT(Clock::now() - start, milliseconds(13));
  // A long wait is slept to its very moment, wherever the short ones left the program, and
  // whatever wakes the host on the way.
  EXPECT_EQ(host.idle(14 * kNsPerMs, 40 * kNsPerMs, events), 40 * kNsPerMs);
  EXPECT_GE(Clock::now() - start, microseconds(39'800));
  // Waits of less than a retrace in a row: the clock never runs more than a retrace and a
  // picture's margin (under 19 ms) ahead.
  EmuTime at = 40 * kNsPerMs;
  for (int i = 0; i < 10; ++i, at += 5 * kNsPerMs) {
    EXPECT_EQ(host.idle(at, at + 5 * kNsPerMs, events), at + 5 * kNsPerMs);
  }
  EXPECT_GE(Clock::now() - start, milliseconds(90 - 19));
  // A picture of a moment ahead of the real clock is held back until about then.
  std::vector<std::uint8_t> pixels(320 * 200, 1);
  std::array<std::uint8_t, 768> dac{};
  dac.fill(40);
  std::this_thread::sleep_for(milliseconds(SdlHost::kMaxLagNs / kNsPerMs + 50));
  start = Clock::now();
  const EmuTime reached = host.idle(at, at + 150 * kNsPerMs, events);  // tied afresh at `at`
  EXPECT_EQ(reached, at + 150 * kNsPerMs);
  host.present(reached + 12 * kNsPerMs, pixels.data(), dac.data(), {0, 0, 320, 200});
  EXPECT_GE(Clock::now() - start, milliseconds(150 + 10));
  EXPECT_TRUE(events.empty());
}

void pushWindowEvent(const SdlHost& host, SDL_WindowEventID what) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = host.windowId();
  e.window.event = what;
  ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

TEST_F(SdlHostTest, APauseStopsTheClockAndTheKeysAndGoesOnWhereItStopped) {
  struct Case {
    const char* how;
    std::function<void(const SdlHost&)> begin, end;
    bool pauseOnFocusLoss = true;
    bool pauses = true;
  };
  const auto key = [](SDL_Scancode code) {
    return [code](const SdlHost&) {
      pushKey(code, true);
      pushKey(code, false);
    };
  };
  const auto window = [](SDL_WindowEventID what) {
    return [what](const SdlHost& host) { pushWindowEvent(host, what); };
  };
  for (const Case& c : {
           Case{"Pause", key(SDL_SCANCODE_PAUSE), key(SDL_SCANCODE_PAUSE)},
           Case{"Escape, ended by Pause", key(SDL_SCANCODE_ESCAPE), key(SDL_SCANCODE_PAUSE)},
           Case{"focus lost", window(SDL_WINDOWEVENT_FOCUS_LOST),
                window(SDL_WINDOWEVENT_FOCUS_GAINED)},
           Case{"minimised", window(SDL_WINDOWEVENT_MINIMIZED), window(SDL_WINDOWEVENT_RESTORED),
                /*pauseOnFocusLoss=*/false},
           Case{"focus lost, not a setting", window(SDL_WINDOWEVENT_FOCUS_LOST),
                window(SDL_WINDOWEVENT_FOCUS_GAINED), /*pauseOnFocusLoss=*/false,
                /*pauses=*/false},
       }) {
    SCOPED_TRACE(c.how);
    SdlHost host({.presenter = SdlHost::Presenter::windowSurface,
                  .audio = false,
                  .pauseOnFocusLoss = c.pauseOnFocusLoss});
    std::vector<InputEvent> events;
    host.idle(0, 0, events);  // the window's own first events
    events.clear();
    std::this_thread::sleep_for(milliseconds(SdlHost::kMaxLagNs / kNsPerMs + 50));
    host.idle(0, 0, events);
    ASSERT_FALSE(host.paused());

    // Right held into the pause and let go in it, Y typed in it: the game sees Right go up at
    // the resume, at the moment the clock stopped, and never sees Y.
    const EmuTime from = 10 * kNsPerMs, until = from + 50 * kNsPerMs;
    pushKey(SDL_SCANCODE_RIGHT, true);
    c.begin(host);
    std::thread player([&] {
      std::this_thread::sleep_for(milliseconds(300));
      pushKey(SDL_SCANCODE_RIGHT, false);
      pushKey(SDL_SCANCODE_Y, true);
      pushKey(SDL_SCANCODE_Y, false);
      c.end(host);
    });
    const auto start = Clock::now();
    EmuTime reached = from;
    while (reached < until) reached = host.idle(reached, until, events);
    const auto took = Clock::now() - start;
    player.join();
    EXPECT_FALSE(host.paused());
    if (!c.pauses) {
      // The clock ran on: the 50 ms were over long before the player's hand moved again. The
      // window heard no more of Right once the keyboard was gone: it went up then.
      EXPECT_LT(took, milliseconds(250));
      ASSERT_EQ(events.size(), 2u);
      EXPECT_EQ(events[0].kind, InputEvent::Kind::keyDown);
      EXPECT_EQ(events[1].kind, InputEvent::Kind::keyUp);
      continue;
    }
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, InputEvent::Kind::keyDown);
    EXPECT_EQ(events[1].kind, InputEvent::Kind::keyUp);
    EXPECT_EQ(events[0].key, events[1].key);
    // The clock stood for the 300 ms and then still had its 50 ms to go: no catch-up.
    EXPECT_GE(took, milliseconds(340));
    EXPECT_LE(events[1].at - events[0].at, 5 * kNsPerMs);
  }
}

TEST_F(SdlHostTest, APausedWindowShowsThePictureDimmed) {
  SdlHost host({.presenter = SdlHost::Presenter::windowSurface});
  Pc pc(host);
  Registers r;
  r.ax = 0x0013;
  pc.int10(r);
  setColour(pc, 0, 63, 63, 63);
  pc.advanceBy(30 * kNsPerMs);
  EXPECT_EQ(host.windowPixel(10, 10), 0xFFFFFFu);
  pushKey(SDL_SCANCODE_PAUSE, true);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  EXPECT_THROW(pc.advanceBy(30 * kNsPerMs), ProgramExit);  // a quit ends even a pause
  EXPECT_TRUE(host.paused());
  EXPECT_EQ(host.windowPixel(10, 10), 0x666666u);  // 40 %
}

TEST_F(SdlHostTest, NoSoundCardMeansSilenceAndOneLineSayingSo) {
  // A driver SDL does not have, and ALSA, which on a machine without a card complains at length
  // on standard error unless it is kept quiet: of all that, only the host's own line is left.
  for (const char* driver : {"no-such-driver", "alsa"}) {
    SCOPED_TRACE(driver);
    setenv("SDL_AUDIODRIVER", driver, 1);
    ::testing::internal::CaptureStderr();
    ::testing::internal::CaptureStdout();
    bool audio = false;
    {
      SdlHost host({.presenter = SdlHost::Presenter::windowSurface});
      audio = host.hasAudio();
      if (std::string_view(driver) == "no-such-driver") {
        EXPECT_FALSE(audio);
      }
      host.speaker(0, 1193);
      std::vector<InputEvent> events;
      host.idle(0, 10 * kNsPerMs, events);
      host.speaker(10 * kNsPerMs, 0);
    }
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    const std::string err = ::testing::internal::GetCapturedStderr();
    if (audio) {
      EXPECT_EQ(err, "");  // a machine with a card
    } else {
      EXPECT_EQ(err.rfind("huxlerama: no sound device could be opened", 0), 0u) << err;
      EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
  }
}

// SDL's stand-in drivers are no display unless asked for. Run in a fresh process: SDL must meet
// the environment before its first start.
TEST(SdlHostNoDisplay, TheOffscreenFallbackIsNoDisplay) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        unsetenv("SDL_VIDEODRIVER");
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        SdlHost host({.audio = false});
        // A machine may still have a real screen without a desktop (a console's DRM); what
        // must never count is a stand-in.
        std::string driver = host.videoDriver();
        bool standIn = driver == "offscreen" || driver == "dummy";
        std::exit(host.hasDisplay() && (standIn || driver.empty()) ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace hux
