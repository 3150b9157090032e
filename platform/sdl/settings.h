#pragma once
// The player's settings file (TOML): the window, pausing, the data folder, the sound, and which
// desktop keys and gamepad controls stand for the PC keys the game reads and for the host's own
// actions. Reading never fails: whatever cannot be used is reported in one line and its default
// stands in for it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host.h"
#include "platform/player/actions.h"

namespace hux {

// How the 320 x 200 picture fills the window.
enum class Scale : std::uint8_t {
  sharp,    // nearest neighbour to a whole multiple, then smoothly to the window's 4:3 size
  nearest,  // every picture pixel a whole number of window pixels wide and tall, bars around
  smooth,   // bilinear over the whole 4:3 size
};
std::optional<Scale> scaleFromName(std::string_view name);

// The smallest window the game opens or keeps: a quarter of 640 x 480, where the picture's
// pixels are still whole.
constexpr int kMinWindowWidth = 320;
constexpr int kMinWindowHeight = 240;

struct Settings {
  struct Window {
    int width = 960, height = 720;
    std::optional<int> x, y;
    bool fullscreen = false;
    Scale scale = Scale::sharp;
  } window;
  struct Play {
    bool pauseOnFocusLoss = true;
    std::string data;  // empty: found automatically
  } play;
  struct Sound {
    bool enabled = true;
    int volume = 100;  // 0 .. 100
  } sound;
  // One entry for every action, in the order of actions().
  std::vector<BindingEntry> keys, gamepad;

  Settings();
};

struct SettingsRead {
  Settings settings;
  // One line each: "FILE:LINE: KEY: what is wrong; the default is used".
  std::vector<std::string> problems;
  bool found = false;  // the file exists (read or not)
};

// Reads `path`. A missing file gives the defaults with no problem; one that is not a regular
// file or cannot be read gives them with one. A line that does not parse is left out, with a
// problem naming it, and the rest of the file read (a broken table header leaves out its table).
SettingsRead readSettings(const std::string& path);
// The same from text, `path` naming it in problems.
SettingsRead parseSettings(std::string_view text, const std::string& path);

// The file as written on first run: every setting at its default, each explained.
std::string defaultSettingsText();

// $XDG_CONFIG_HOME/huxlerama/settings.toml, or ~/.config/huxlerama/settings.toml; empty when
// neither variable is set.
std::string defaultSettingsPath();

}  // namespace hux
