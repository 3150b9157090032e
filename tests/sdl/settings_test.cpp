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
           Case{"[window]\n\nwidth = 0\n", "f.toml:3: window.width: outside 1 to 16384: 0"},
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
