// The SDL host with a gamepad: SDL's own virtual joystick, made to look like a game controller,
// plugged in, pressed and pulled out while the host runs on SDL's offscreen video driver. What
// the program would receive is the host's key events.

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/pc/keyboard.h"
#include "platform/pc/pc.h"
#include "platform/sdl/sdl_host.h"

namespace hux {
namespace {

using Kind = InputEvent::Kind;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

struct Seen {
  Kind kind;
  PcKey key;
  bool operator==(const Seen&) const = default;
};
void PrintTo(const Seen& s, std::ostream* os) {
  *os << (s.kind == Kind::keyDown ? "down " : s.kind == Kind::keyUp ? "up " : "quit ") << s.key;
}
Seen down(PcKey key) {
  return {Kind::keyDown, key};
}
Seen up(PcKey key) {
  return {Kind::keyUp, key};
}

// A pad with every button and axis of SDL's game controllers, which SDL maps as one.
class VirtualPad {
 public:
  VirtualPad() {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;
    desc.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
    desc.name = "Test pad";
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    EXPECT_GE(index, 0) << SDL_GetError();
    EXPECT_TRUE(SDL_IsGameController(index));
    joystick_ = SDL_JoystickOpen(index);
    EXPECT_NE(joystick_, nullptr) << SDL_GetError();
    id_ = SDL_JoystickInstanceID(joystick_);
  }
  ~VirtualPad() { unplug(); }
  VirtualPad(const VirtualPad&) = delete;
  VirtualPad& operator=(const VirtualPad&) = delete;

  void button(SDL_GameControllerButton b, bool pressed) {
    ASSERT_EQ(SDL_JoystickSetVirtualButton(joystick_, b, pressed ? 1 : 0), 0) << SDL_GetError();
  }
  void axis(SDL_GameControllerAxis a, int value) {
    ASSERT_EQ(SDL_JoystickSetVirtualAxis(joystick_, a, static_cast<Sint16>(value)), 0)
        << SDL_GetError();
  }
  void unplug() {
    if (!joystick_) return;
    SDL_JoystickClose(joystick_);
    joystick_ = nullptr;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
      if (SDL_JoystickGetDeviceInstanceID(i) == id_) {
        EXPECT_EQ(SDL_JoystickDetachVirtual(i), 0) << SDL_GetError();
        return;
      }
    }
    ADD_FAILURE() << "the pad was not there to unplug";
  }

 private:
  SDL_Joystick* joystick_ = nullptr;
  SDL_JoystickID id_ = -1;
};

class GamepadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // The offscreen driver gives no window the keyboard's focus, and SDL keeps a pad's presses
    // from a program without it, as a desktop's keys are kept from it.
    setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
  }

  // Serves the host for `ms` of emulated (and so real) time; the keys the program got meanwhile.
  std::vector<Seen> run(SdlHost& host, int ms = 60) {
    std::vector<InputEvent> events;
    const EmuTime until = now_ + ms * kNsPerMs;
    while (now_ < until) now_ = host.idle(now_, until, events);
    std::vector<Seen> out;
    for (const InputEvent& e : events) out.push_back({e.kind, e.key});
    return out;
  }
  // A host whose pad is plugged in and seen.
  void start(SdlHost& host) {
    ASSERT_TRUE(host.hasDisplay());
    run(host, 150);  // the window's first events, and ties the clocks afresh
  }

  // Presses `button`, which pauses the game; in the pause does `during` and presses `button`
  // again. Returns the keys the program got, and in `took` the real time it all took.
  std::vector<Seen> throughAPause(SdlHost& host, VirtualPad& pad, SDL_GameControllerButton button,
                                  const std::function<void()>& during, Clock::duration& took) {
    pad.button(button, true);
    // A paused host does not return from its wait, so the player's hand moves meanwhile; SDL
    // reads the pad as it pumps, so each state is held long enough to be seen.
    std::thread player([&] {
      std::this_thread::sleep_for(milliseconds(100));
      pad.button(button, false);
      std::this_thread::sleep_for(milliseconds(30));
      during();
      pad.button(button, true);
      std::this_thread::sleep_for(milliseconds(30));
      pad.button(button, false);
    });
    const auto start = Clock::now();
    std::vector<Seen> out = run(host, 100);
    took = Clock::now() - start;
    player.join();
    return out;
  }

  EmuTime now_ = 0;
};

TEST_F(GamepadTest, ButtonsAndTheDpadAreThePcKeysAndBackIsThePause) {
  SdlHost host({.presenter = SdlHost::Presenter::windowSurface, .audio = false});
  start(host);
  VirtualPad pad;
  run(host, 150);  // plugged in while the game runs: seen within SDL's next look
  struct Case {
    SDL_GameControllerButton button;
    PcKey key;
  };
  for (const Case& c :
       {Case{SDL_CONTROLLER_BUTTON_A, keys::insert}, Case{SDL_CONTROLLER_BUTTON_B, keys::end},
        Case{SDL_CONTROLLER_BUTTON_START, keys::space},
        Case{SDL_CONTROLLER_BUTTON_DPAD_UP, keys::up},
        Case{SDL_CONTROLLER_BUTTON_DPAD_DOWN, keys::down},
        Case{SDL_CONTROLLER_BUTTON_DPAD_LEFT, keys::left},
        Case{SDL_CONTROLLER_BUTTON_DPAD_RIGHT, keys::right},
        // With nothing but a pad the question at the end can be answered.
        Case{SDL_CONTROLLER_BUTTON_Y, keys::letter('y')},
        Case{SDL_CONTROLLER_BUTTON_X, keys::letter('n')}}) {
    SCOPED_TRACE(SDL_GameControllerGetStringForButton(c.button));
    pad.button(c.button, true);
    EXPECT_EQ(run(host), std::vector<Seen>{down(c.key)});
    pad.button(c.button, false);
    EXPECT_EQ(run(host), std::vector<Seen>{up(c.key)});
  }
  // Buttons bound to nothing reach nobody.
  pad.button(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, true);
  EXPECT_EQ(run(host), std::vector<Seen>{});
  pad.button(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, false);
  EXPECT_EQ(run(host), std::vector<Seen>{});

  // Back is the host's pause, never a key of the PC; A pressed and let go in the pause is lost,
  // and B held into it goes up at the resume.
  pad.button(SDL_CONTROLLER_BUTTON_B, true);
  EXPECT_EQ(run(host), std::vector<Seen>{down(keys::end)});
  Clock::duration took{};
  const std::vector<Seen> seen = throughAPause(
      host, pad, SDL_CONTROLLER_BUTTON_BACK,
      [&] {
        pad.button(SDL_CONTROLLER_BUTTON_B, false);
        pad.button(SDL_CONTROLLER_BUTTON_A, true);
        std::this_thread::sleep_for(milliseconds(30));
        pad.button(SDL_CONTROLLER_BUTTON_A, false);
        std::this_thread::sleep_for(milliseconds(30));
      },
      took);
  EXPECT_EQ(seen, std::vector<Seen>{up(keys::end)});
  EXPECT_GE(took, milliseconds(250));  // the clock stood still through the pause
  EXPECT_FALSE(host.paused());
}

TEST_F(GamepadTest, TheStickIsTheArrowsWithADeadZoneAndNoChatter) {
  SdlHost host({.presenter = SdlHost::Presenter::windowSurface, .audio = false});
  start(host);
  VirtualPad pad;
  run(host, 150);
  struct Step {
    SDL_GameControllerAxis axis;
    int value;
    std::vector<Seen> want;
  };
  const SDL_GameControllerAxis x = SDL_CONTROLLER_AXIS_LEFTX, y = SDL_CONTROLLER_AXIS_LEFTY;
  for (const Step& s : {
           Step{x, 12000, {}},  // inside half way: nothing yet
           Step{x, 20000, {down(keys::right)}},
           Step{x, 12000, {}},  // wavering back: still held
           Step{x, 20000, {}},
           Step{x, 6000, {up(keys::right)}},  // inside the dead zone
           Step{x, -32768, {down(keys::left)}},
           Step{x, 32767, {up(keys::left), down(keys::right)}},  // across in one move
           Step{y, -30000, {down(keys::up)}},                    // a diagonal: both held
           Step{y, 30000, {up(keys::up), down(keys::down)}},
           Step{y, 0, {up(keys::down)}},
           Step{x, 0, {up(keys::right)}},
           // The right stick and the triggers are bound to nothing.
           Step{SDL_CONTROLLER_AXIS_RIGHTX, 32767, {}},
           Step{SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767, {}},
       }) {
    SCOPED_TRACE(std::string(SDL_GameControllerGetStringForAxis(s.axis)) + " at " +
                 std::to_string(s.value));
    pad.axis(s.axis, s.value);
    EXPECT_EQ(run(host), s.want);
  }
}

TEST_F(GamepadTest, AKeyHeldByTheKeyboardAndThePadGoesUpWhenBothLetGo) {
  SdlHost host({.presenter = SdlHost::Presenter::windowSurface, .audio = false});
  start(host);
  VirtualPad pad;
  run(host, 150);
  const auto key = [](bool pressed) {
    SDL_Event e{};
    e.type = pressed ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = pressed ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = SDL_SCANCODE_RIGHT;
    e.key.keysym.sym = SDLK_RIGHT;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  };
  // Keyboard first, let go first; then the pad first, let go first.
  key(true);
  EXPECT_EQ(run(host), std::vector<Seen>{down(keys::right)});
  pad.button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
  pad.axis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
  EXPECT_EQ(run(host), std::vector<Seen>{});
  key(false);
  pad.button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false);
  EXPECT_EQ(run(host), std::vector<Seen>{});
  pad.axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
  EXPECT_EQ(run(host), std::vector<Seen>{up(keys::right)});

  pad.button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
  EXPECT_EQ(run(host), std::vector<Seen>{down(keys::right)});
  key(true);
  pad.button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false);
  EXPECT_EQ(run(host), std::vector<Seen>{});
  key(false);
  EXPECT_EQ(run(host), std::vector<Seen>{up(keys::right)});
}

TEST_F(GamepadTest, APadPulledOutLetsGoOfItsKeysAndAnotherCanBePluggedIn) {
  SdlHost host({.presenter = SdlHost::Presenter::windowSurface, .audio = false});
  start(host);
  auto first = std::make_unique<VirtualPad>();
  run(host, 150);
  first->axis(SDL_CONTROLLER_AXIS_LEFTX, -32768);
  first->button(SDL_CONTROLLER_BUTTON_A, true);
  EXPECT_EQ(run(host), (std::vector<Seen>{down(keys::left), down(keys::insert)}));
  first.reset();
  std::vector<Seen> gone = run(host, 150);
  std::sort(gone.begin(), gone.end(), [](const Seen& a, const Seen& b) { return a.key < b.key; });
  std::vector<Seen> want = {up(keys::left), up(keys::insert)};
  std::sort(want.begin(), want.end(), [](const Seen& a, const Seen& b) { return a.key < b.key; });
  EXPECT_EQ(gone, want);

  VirtualPad second;
  run(host, 150);
  second.button(SDL_CONTROLLER_BUTTON_START, true);
  EXPECT_EQ(run(host), std::vector<Seen>{down(keys::space)});
  second.button(SDL_CONTROLLER_BUTTON_START, false);
  EXPECT_EQ(run(host), std::vector<Seen>{up(keys::space)});
}

TEST_F(GamepadTest, ThePadsBindingsComeFromTheSettingsAndReachTheBiosBuffer) {
  const SettingsRead r = parseSettings(
      "[gamepad]\ninsert = [\"x\", \"righttrigger+\"]\npause = [\"start\"]\nspace = []\n",
      "f.toml");
  ASSERT_TRUE(r.problems.empty());
  std::vector<std::string> problems;
  SdlHost host({.presenter = SdlHost::Presenter::windowSurface,
                .audio = false,
                .bindings = Bindings(r.settings.keys, r.settings.gamepad, "f.toml", problems)});
  ASSERT_EQ(problems, std::vector<std::string>{});
  start(host);
  VirtualPad pad;
  run(host, 150);
  pad.button(SDL_CONTROLLER_BUTTON_A, true);  // bound to nothing now
  EXPECT_EQ(run(host), std::vector<Seen>{});
  pad.button(SDL_CONTROLLER_BUTTON_A, false);
  EXPECT_EQ(run(host), std::vector<Seen>{});
  pad.axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
  EXPECT_EQ(run(host), std::vector<Seen>{down(keys::insert)});
  pad.axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);  // a trigger at rest, as SDL reads it
  EXPECT_EQ(run(host), std::vector<Seen>{up(keys::insert)});
  Clock::duration took{};
  EXPECT_EQ(throughAPause(
                host, pad, SDL_CONTROLLER_BUTTON_START, [] {}, took),
            std::vector<Seen>{});
  EXPECT_GE(took, milliseconds(150));
  EXPECT_FALSE(host.paused());

  // Through the emulated keyboard: X makes the Insert key's word in the BIOS buffer.
  Pc pc(host);
  pad.button(SDL_CONTROLLER_BUTTON_X, true);
  Registers regs;
  pc.int16(regs);  // waits for a key
  EXPECT_EQ(regs.ax, 0x5200);
  pad.button(SDL_CONTROLLER_BUTTON_X, false);
}

}  // namespace
}  // namespace hux
