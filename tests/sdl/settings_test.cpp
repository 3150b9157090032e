// The settings file, the names it gives keys and pad controls, and the desktop's pictures
// folder, without a display.

#include "platform/sdl/settings.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/pc/keyboard.h"
#include "platform/player/key_names.h"
#include "platform/sdl/scancodes.h"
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
           Case{"[sound]\nvolume = -1\n", "f.toml:2: sound.volume: outside 0 to 100"},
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
  // Text past ASCII where TOML has it: strings and comments.
  const SettingsRead accents =
      parseSettings("# caf\xc3\xa9\n[play]\ndata = '/srv/\xc3\xa9' # \xc3\xa9\n", "f");
  EXPECT_TRUE(accents.problems.empty()) << accents.problems[0];
  EXPECT_EQ(accents.settings.play.data, "/srv/\xc3\xa9");
  // Silence is a volume too.
  const SettingsRead silent = parseSettings("[sound]\nvolume = 0\n", "f");
  EXPECT_TRUE(silent.problems.empty());
  EXPECT_EQ(silent.settings.sound.volume, 0);
}

// A slip in one line costs that line's setting (or a broken header its table's), not the file.
TEST(Settings, ALineThatDoesNotParseIsLeftOutAndTheRestRead) {
  struct Case {
    std::string text;
    const char* problem;
    int width, volume;
    const char* up;  // keys.up's first name
  };
  for (const Case& c : {
           Case{"[window]\nwidth = = 3\nheight = 900\n[sound]\nvolume = 30\n", "f.toml:2: ", 960,
                30, "Up"},
           Case{"[sound]\nvolume = 30\nvolume = 40\n[window]\nwidth = 1280\n", "f.toml:3: ", 1280,
                30, "Up"},
           // A broken header leaves out its table, not lending its keys to the table above.
           Case{"[sound]\nvolume = 30\n[window\nwidth = 1280\n[keys]\nup = [\"w\"]\n",
                "f.toml:3: ", 960, 30, "w"},
           Case{"[keys]\nup = [\"w\"]\n[gamepad\nup = [\"x\"]\n[sound]\nvolume = 30\n",
                "f.toml:3: ", 960, 30, "w"},
           // An array left open to the end of the file.
           Case{"[sound]\nvolume = 30\n[keys]\nup = [\"w\",\n\n", "f.toml:", 960, 30, "Up"},
           Case{"# caf\xe9\n[sound]\nvolume = 30\n", "f.toml:1: not UTF-8", 960, 30, "Up"},
           Case{"[window]\nwidth = 1280\n\"bad\xc0\xafkey\" = 1\n[sound]\nvolume = 30\n",
                "f.toml:3: not UTF-8", 1280, 30, "Up"},
           // Where toml++ 3.3.0 would reach code it holds unreachable.
           Case{"[window]\nwidth = 1280\nx = 2\xc3\xa9\n[sound]\nvolume = 30\n",
                "f.toml:3: a character past ASCII", 1280, 30, "Up"},
           Case{"[sound]\nvolume = 30\n[play]\ndata = \"\"\"a\\\n  \xc3\xa9\"\"\"\n",
                "f.toml:5: ", 960, 30, "Up"},
       }) {
    SCOPED_TRACE(c.text);
    const SettingsRead r = parseSettings(c.text, "f.toml");
    ASSERT_EQ(r.problems.size(), 1u) << r.problems.back();
    EXPECT_EQ(r.problems[0].rfind(c.problem, 0), 0u) << r.problems[0];
    EXPECT_NE(r.problems[0].find("left out"), std::string::npos) << r.problems[0];
    EXPECT_EQ(r.settings.window.width, c.width);
    EXPECT_EQ(r.settings.sound.volume, c.volume);
    EXPECT_EQ(r.settings.keys[0].names.at(0), c.up);
  }
  // Whatever a key holds, each problem is one line.
  const SettingsRead r = parseSettings("[window]\n\"a\\nb\" = 1\n", "f.toml");
  ASSERT_EQ(r.problems.size(), 1u);
  EXPECT_EQ(r.problems[0], "f.toml:2: window.a\\x0ab: no such setting; the default is used");
}

TEST(KeyNames, TheSettingsFileNamesEveryKeyAsSdlDoes) {
  int named = 0;
  for (int code = 0; code < SDL_NUM_SCANCODES; ++code) {
    const PcKey place = pcKeyFromScancode(code);
    const std::string name = SDL_GetScancodeName(static_cast<SDL_Scancode>(code));
    if (place == 0 && code != SDL_SCANCODE_PAUSE) continue;
    const HostKey key = code == SDL_SCANCODE_PAUSE ? kPauseKey : place;
    // The ISO key beside left Shift has no name in SDL, and the ISO "#" shares its place with
    // backslash.
    if (name.empty() || code == SDL_SCANCODE_NONUSHASH) continue;
    SCOPED_TRACE(name);
    EXPECT_EQ(keyNamed(name), key);
    EXPECT_EQ(keyName(key), name);
    ++named;
  }
  EXPECT_GT(named, 100);
  // The settings file's gamepad names are SDL's.
  for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b) {
    EXPECT_EQ(padControlName({false, b}),
              SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(b)));
  }
  for (int a = 0; a < SDL_CONTROLLER_AXIS_MAX; ++a) {
    EXPECT_EQ(
        padControlName({true, a, true}),
        std::string(SDL_GameControllerGetStringForAxis(static_cast<SDL_GameControllerAxis>(a))) +
            "+");
  }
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
