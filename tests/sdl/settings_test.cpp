// The settings file, the bindings it makes, the keys held across a pause and the desktop's
// pictures folder, without a display.

#include "platform/sdl/settings.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/pc/keyboard.h"
#include "platform/sdl/bindings.h"
#include "platform/sdl/key_router.h"
#include "platform/sdl/screenshot.h"

namespace hux {
namespace {

TEST(Settings, TheFileWrittenOnFirstRunReadsBackAsTheDefaults) {
  const SettingsRead r = parseSettings(defaultSettingsText(), "settings.toml");
  EXPECT_TRUE(r.problems.empty()) << r.problems.front();
  const Settings d;
  EXPECT_EQ(r.settings.window.width, 960);
  EXPECT_EQ(r.settings.window.height, 720);
  EXPECT_FALSE(r.settings.window.x);
  EXPECT_FALSE(r.settings.window.fullscreen);
  EXPECT_EQ(r.settings.window.scale, Scale::sharp);
  EXPECT_TRUE(r.settings.play.pauseOnFocusLoss);
  EXPECT_EQ(r.settings.play.data, "");
  EXPECT_TRUE(r.settings.sound.enabled);
  EXPECT_EQ(r.settings.sound.volume, 100);
  ASSERT_EQ(r.settings.keys.size(), d.keys.size());
  for (std::size_t i = 0; i < d.keys.size(); ++i) {
    EXPECT_EQ(r.settings.keys[i].names, d.keys[i].names) << d.keys[i].action;
    EXPECT_EQ(r.settings.gamepad[i].names, d.gamepad[i].names) << d.gamepad[i].action;
  }
}

TEST(Settings, AGoodValueIsReadAndABadOneNamedByLineAndKeyWithItsDefaultKept) {
  struct Case {
    const char* text;
    const char* problem;  // "" for none
  };
  for (const Case& c : {
           Case{"[window]\nwidth = 1280\nheight = 960\nx = 10\ny = -5\nfullscreen = true\n"
                "scale = \"smooth\"\n[play]\npause_on_focus_loss = false\ndata = \"/srv/game\"\n"
                "[sound]\nenabled = false\nvolume = 30\n",
                ""},
           Case{"[window]\nwidth = 1280\nheight = \"tall\"\n",
                "f.toml:3: window.height: not a whole"},
           Case{"[window]\n\nwidth = 0\n", "f.toml:3: window.width: outside 320 to 16384: 0"},
           Case{"[window]\nwidth = 320\nheight = 239\n",
                "f.toml:3: window.height: outside 240 to 16384: 239"},
           Case{"[window]\nscale = \"blurry\"\n", "f.toml:2: window.scale: \"blurry\" is not"},
           Case{"[sound]\nvolume = 101\n", "f.toml:2: sound.volume: outside 0 to 100"},
           Case{"[sound]\nenabled = 1\n", "f.toml:2: sound.enabled: not true or false"},
           Case{"[play]\npause_on_focus_loss = \"yes\"\n", "f.toml:2: play.pause_on_focus_loss"},
           Case{"[play]\ndata = 7\n", "f.toml:2: play.data: not a string"},
           Case{"[window]\nwide = 3\n", "f.toml:2: window.wide: no such setting"},
           Case{"window = 3\n", "f.toml:1: window: not a table"},
           Case{"[keys]\njump = [\"Space\"]\n", "f.toml:2: keys.jump: no such key or action"},
           Case{"[keys]\ninsert = \"z\"\n", "f.toml:2: keys.insert: not a list of names"},
           Case{"[gamepad]\nend = [1]\n", "f.toml:2: gamepad.end: not a list of names"},
           // Not TOML at all: the line of the fault, and every default.
           Case{"[window]\nwidth = = 3\n", "f.toml:2: "},
       }) {
    SCOPED_TRACE(c.text);
    const SettingsRead r = parseSettings(c.text, "f.toml");
    const Settings& s = r.settings;
    if (*c.problem == 0) {
      EXPECT_TRUE(r.problems.empty());
      EXPECT_EQ(s.window.width, 1280);
      EXPECT_EQ(s.window.height, 960);
      EXPECT_EQ(s.window.x, 10);
      EXPECT_EQ(s.window.y, -5);
      EXPECT_TRUE(s.window.fullscreen);
      EXPECT_EQ(s.window.scale, Scale::smooth);
      EXPECT_FALSE(s.play.pauseOnFocusLoss);
      EXPECT_EQ(s.play.data, "/srv/game");
      EXPECT_FALSE(s.sound.enabled);
      EXPECT_EQ(s.sound.volume, 30);
      continue;
    }
    ASSERT_EQ(r.problems.size(), 1u);
    EXPECT_EQ(r.problems[0].rfind(c.problem, 0), 0u) << r.problems[0];
    EXPECT_NE(r.problems[0].find("default"), std::string::npos) << r.problems[0];
    // The rest of the file still counts; the bad value keeps its default.
    EXPECT_EQ(s.window.height, 720);
    EXPECT_EQ(s.sound.volume, 100);
  }
  EXPECT_EQ(parseSettings("[window]\nwidth = 1280\nheight = \"tall\"\n", "f").settings.window.width,
            1280);
}

TEST(Settings, RememberingTheWindowChangesThoseValuesAndNothingElse) {
  const std::string mine =
      "# my own notes\n[window]\nwidth = 640   # small\nscale = \"nearest\"\n\n[sound]\n"
      "volume = 20\nwidth = 5\n";
  // The keys that were missing go right under the table's header.
  EXPECT_EQ(withWindowRemembered(mine, 1024, 768, true),
            "# my own notes\n[window]\nheight = 768\nfullscreen = true\nwidth = 1024  # small\n"
            "scale = \"nearest\"\n\n[sound]\nvolume = 20\nwidth = 5\n");
}

TEST(Settings, RememberingTheWindowAddsWhatIsMissingAndReadsBack) {
  for (const std::string& text :
       {std::string("# my own notes\n[window]\nwidth = 640   # small\nscale = \"nearest\"\n\n"
                    "[sound]\nvolume = 20\n"),
        std::string("[sound]\nvolume = 20\n"), std::string(), defaultSettingsText()}) {
    SCOPED_TRACE(text);
    const std::string after = withWindowRemembered(text, 1024, 768, true);
    const SettingsRead r = parseSettings(after, "f");
    EXPECT_TRUE(r.problems.empty()) << after;
    EXPECT_EQ(r.settings.window.width, 1024);
    EXPECT_EQ(r.settings.window.height, 768);
    EXPECT_TRUE(r.settings.window.fullscreen);
    if (text.find("volume = 20") != std::string::npos) {
      EXPECT_EQ(r.settings.sound.volume, 20);
    }
    if (text.find("# my own notes") != std::string::npos) {
      EXPECT_NE(after.find("# my own notes"), std::string::npos);
      EXPECT_NE(after.find("width = 1024  # small"), std::string::npos) << after;
      EXPECT_EQ(r.settings.window.scale, Scale::nearest);
    }
    // Twice is the same as once.
    EXPECT_EQ(withWindowRemembered(after, 1024, 768, true), after);
  }
}

TEST(Bindings, DefaultsAreThePcsOwnKeysWithLettersByLayoutAndTheRestByPlace) {
  const Bindings b;
  struct Case {
    SDL_Scancode place;
    SDL_Keycode types;
    Target want;
  };
  for (const Case& c : {
           Case{SDL_SCANCODE_INSERT, SDLK_INSERT, {keys::insert}},
           Case{SDL_SCANCODE_END, SDLK_END, {keys::end}},
           Case{SDL_SCANCODE_UP, SDLK_UP, {keys::up}},
           Case{SDL_SCANCODE_SPACE, SDLK_SPACE, {keys::space}},
           Case{SDL_SCANCODE_KP_0, SDLK_KP_0, {keys::keypad0}},
           Case{SDL_SCANCODE_PAUSE, SDLK_PAUSE, {0, HostAction::pause}},
           Case{SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, {0, HostAction::pause}},
           Case{SDL_SCANCODE_F12, SDLK_F12, {0, HostAction::screenshot}},
           Case{SDL_SCANCODE_F11, SDLK_F11, {0, HostAction::fullscreen}},
           // A German layout: the key at the US "z" types "y", and answers the question as y.
           Case{SDL_SCANCODE_Z, SDLK_y, {keys::letter('y')}},
           Case{SDL_SCANCODE_Y, SDLK_z, {keys::letter('z')}},
           // A French one: "a" where the US "q" is, digits shifted but still digits.
           Case{SDL_SCANCODE_Q, SDLK_a, {keys::letter('a')}},
           Case{SDL_SCANCODE_1, SDLK_1, {keys::digit1}},
           // A layout whose letters are not Latin: the key's place.
           Case{SDL_SCANCODE_N, 0x442, {keys::letter('n')}},
           Case{SDL_SCANCODE_MUTE, SDLK_MUTE, {}},
       }) {
    SCOPED_TRACE(SDL_GetScancodeName(c.place));
    EXPECT_EQ(b.forKey(c.place, c.types), c.want);
  }
  EXPECT_EQ(b.forButton(SDL_CONTROLLER_BUTTON_A), Target{keys::insert});
  EXPECT_EQ(b.forButton(SDL_CONTROLLER_BUTTON_B), Target{keys::end});
  EXPECT_EQ(b.forButton(SDL_CONTROLLER_BUTTON_START), Target{keys::space});
  EXPECT_EQ(b.forButton(SDL_CONTROLLER_BUTTON_BACK), (Target{0, HostAction::pause}));
  EXPECT_EQ(b.forButton(SDL_CONTROLLER_BUTTON_DPAD_LEFT), Target{keys::left});
  EXPECT_EQ(b.forButton(SDL_CONTROLLER_BUTTON_X), Target{});
  EXPECT_EQ(b.forAxis(SDL_CONTROLLER_AXIS_LEFTX, true), Target{keys::right});
  EXPECT_EQ(b.forAxis(SDL_CONTROLLER_AXIS_LEFTX, false), Target{keys::left});
  EXPECT_EQ(b.forAxis(SDL_CONTROLLER_AXIS_LEFTY, false), Target{keys::up});
  EXPECT_EQ(b.forAxis(SDL_CONTROLLER_AXIS_RIGHTX, true), Target{});
}

TEST(Bindings, ThePlayersOwnKeysStandForTheGamesAndBadNamesAreReported) {
  const SettingsRead r = parseSettings(
      "[keys]\ninsert = [\"z\", \"Left Ctrl\", \"Insert\"]\nend = [\"x\", \"Nosuchkey\"]\n"
      "pause = [\"P\"]\nspace = [\"z\"]\n"
      "[gamepad]\ninsert = [\"x\", \"rightx+\"]\nend = [\"kick\"]\n",
      "f.toml");
  ASSERT_TRUE(r.problems.empty());
  std::vector<std::string> problems;
  const Bindings b(r.settings, "f.toml", problems);
  ASSERT_EQ(problems.size(), 3u);
  EXPECT_EQ(problems[0], "f.toml:3: keys.end: no desktop key is named \"Nosuchkey\"; left unbound");
  EXPECT_EQ(problems[1], "f.toml:5: keys.space: \"z\" is bound already; left unbound");
  EXPECT_EQ(problems[2],
            "f.toml:8: gamepad.end: no gamepad control is named \"kick\"; left unbound");

  EXPECT_EQ(b.forKey(SDL_SCANCODE_Z, SDLK_z), Target{keys::insert});
  EXPECT_EQ(b.forKey(SDL_SCANCODE_Y, SDLK_z), Target{keys::insert});  // by layout
  EXPECT_EQ(b.forKey(SDL_SCANCODE_LCTRL, SDLK_LCTRL), Target{keys::insert});
  EXPECT_EQ(b.forKey(SDL_SCANCODE_INSERT, SDLK_INSERT), Target{keys::insert});
  EXPECT_EQ(b.forKey(SDL_SCANCODE_X, SDLK_x), Target{keys::end});
  EXPECT_EQ(b.forKey(SDL_SCANCODE_P, SDLK_p), (Target{0, HostAction::pause}));
  // Left out of every list, the keys are the PC's keys at their place again.
  EXPECT_EQ(b.forKey(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE), Target{keys::escape});
  EXPECT_EQ(b.forKey(SDL_SCANCODE_END, SDLK_END), Target{keys::end});
  EXPECT_EQ(b.forKey(SDL_SCANCODE_RCTRL, SDLK_RCTRL), Target{keys::rightCtrl});
  EXPECT_EQ(b.forButton(SDL_CONTROLLER_BUTTON_X), Target{keys::insert});
  EXPECT_EQ(b.forButton(SDL_CONTROLLER_BUTTON_A), Target{});
  EXPECT_EQ(b.forAxis(SDL_CONTROLLER_AXIS_RIGHTX, true), Target{keys::insert});
}

using Kind = InputEvent::Kind;
struct Seen {
  Kind kind;
  PcKey key;
  EmuTime at;
  bool operator==(const Seen&) const = default;
};
std::vector<Seen> seen(const std::vector<InputEvent>& events) {
  std::vector<Seen> out;
  for (const InputEvent& e : events) out.push_back({e.kind, e.key, e.at});
  return out;
}

TEST(KeyRouter, TwoControlsOfOneKeyMakeOnePressAndOneRelease) {
  KeyRouter r;
  std::vector<InputEvent> out;
  const std::uint32_t arrow = KeyRouter::keySource(SDL_SCANCODE_RIGHT);
  const std::uint32_t pad = KeyRouter::padSource(3, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
  r.press(arrow, keys::right, false, 10, out);
  r.press(pad, keys::right, false, 20, out);
  r.press(arrow, keys::right, false, 25, out);  // the desktop's repeat
  r.release(arrow, false, 30, out);
  r.release(pad, false, 40, out);
  EXPECT_EQ(seen(out),
            (std::vector<Seen>{{Kind::keyDown, keys::right, 10}, {Kind::keyUp, keys::right, 40}}));
  // A gamepad unplugged while its button is held lets the key go.
  out.clear();
  r.press(pad, keys::right, false, 50, out);
  r.releaseDevice(3, false, 60, out);
  r.release(pad, false, 70, out);
  EXPECT_EQ(seen(out),
            (std::vector<Seen>{{Kind::keyDown, keys::right, 50}, {Kind::keyUp, keys::right, 60}}));
}

TEST(KeyRouter, NothingPressedOrReleasedInAPauseReachesTheGameAndNoKeyStaysStuck) {
  const std::uint32_t left = KeyRouter::keySource(SDL_SCANCODE_LEFT);
  const std::uint32_t ins = KeyRouter::keySource(SDL_SCANCODE_INSERT);
  const std::uint32_t up = KeyRouter::keySource(SDL_SCANCODE_UP);
  KeyRouter r;
  std::vector<InputEvent> out;
  r.press(left, keys::left, false, 10, out);  // held into the pause, let go in it
  r.press(up, keys::up, false, 11, out);      // held through the whole pause
  // Paused at 100.
  r.release(left, true, 100, out);
  r.press(ins, keys::insert, true, 100, out);  // pressed in the pause, held past it
  r.press(left, keys::left, true, 100, out);   // pressed again in the pause
  r.resume(100, out);
  r.release(ins, false, 150, out);
  r.release(left, false, 160, out);
  r.release(up, false, 170, out);
  EXPECT_EQ(seen(out), (std::vector<Seen>{{Kind::keyDown, keys::left, 10},
                                          {Kind::keyDown, keys::up, 11},
                                          {Kind::keyUp, keys::left, 100},
                                          {Kind::keyUp, keys::up, 170}}));
}

TEST(Screenshots, ThePicturesFolderIsTheOneUserDirsNames) {
  struct Case {
    const char* text;
    const char* folder;
  };
  for (const Case& c : {
           Case{"XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
                "/home/p/Bilder"},
           Case{"# written by xdg-user-dirs-update\n  XDG_PICTURES_DIR=\"/srv/shots\"",
                "/srv/shots"},
           Case{"XDG_PICTURES_DIR=\"$HOME/a\"\nXDG_PICTURES_DIR=\"$HOME/b\"\n", "/home/p/b"},
           Case{"XDG_PICTURES_DIR=\"$HOME\"\n", "/home/p"},
           // Neither $HOME nor an absolute path: the file means nothing the desktop would use.
           Case{"XDG_PICTURES_DIR=\"Pictures\"\n", ""},
           Case{"XDG_PICTURES_DIR=\"$HOMEWORK/x\"\n", ""},
           Case{"XDG_PICTURES_DIR=\"$HOME/unterminated\n", ""},
           Case{"#XDG_PICTURES_DIR=\"$HOME/Pictures\"\n", ""},
           Case{"", ""},
       }) {
    EXPECT_EQ(picturesFolderIn(c.text, "/home/p"), c.folder) << c.text;
  }
}

}  // namespace
}  // namespace hux
