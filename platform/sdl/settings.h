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

namespace hux {

// How the 320 x 200 picture fills the window.
enum class Scale : std::uint8_t {
  sharp,    // nearest neighbour to a whole multiple, then smoothly to the window's 4:3 size
  nearest,  // every picture pixel a whole number of window pixels wide and tall, bars around
  smooth,   // bilinear over the whole 4:3 size
};
std::optional<Scale> scaleFromName(std::string_view name);

// What a key or a gamepad control can stand for: a key of the PC keyboard, or one of the
// host's own actions (which never reach the emulated keyboard).
enum class HostAction : std::uint8_t { none, pause, screenshot, fullscreen };

struct ActionInfo {
  const char* name;  // the key in the settings file's [keys] and [gamepad] tables
  PcKey key;         // 0 for a host action
  HostAction action;
  std::vector<std::string> keyDefaults;  // SDL's key names
  std::vector<std::string> padDefaults;  // SDL's game controller names, and stick directions
};
// Every PC key the game reads and every host action, in the order the file lists them.
const std::vector<ActionInfo>& actions();

// One entry of [keys] or [gamepad]: the names bound to an action, and the line they came from
// (0 for a default).
struct BindingEntry {
  std::string action;
  std::vector<std::string> names;
  int line = 0;
};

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
  bool found = false;  // the file exists
};

// Reads `path`. A missing file gives the defaults with no problem.
SettingsRead readSettings(const std::string& path);
// The same from text, `path` naming it in problems.
SettingsRead parseSettings(std::string_view text, const std::string& path);

// The file as written on first run: every setting at its default, each explained.
std::string defaultSettingsText();

// `text` with [window]'s width, height and fullscreen set to these, everything else (comments,
// other values, their order) kept as it was; missing keys or a missing [window] are added.
std::string withWindowRemembered(std::string_view text, int width, int height, bool fullscreen);

// $XDG_CONFIG_HOME/huxlerama/settings.toml, or ~/.config/huxlerama/settings.toml; empty when
// neither variable is set.
std::string defaultSettingsPath();

// Writes `text` to `path` through a new file renamed over the old one, creating the folders on
// the way. Returns "" or a one-line reason.
std::string writeSettingsFile(const std::string& path, std::string_view text);

}  // namespace hux
