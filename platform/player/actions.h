#pragma once
// What a key or a pad control can stand for, and what each stands for unless the player says
// otherwise: every PC key the game reads and every action of a host's own, by the names the
// settings file and the page's storage give them.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/host.h"

namespace hux {

// One of the host's own actions, which never reach the emulated keyboard.
enum class HostAction : std::uint8_t {
  none,
  pause,
  screenshot,
  fullscreen,
  quickSave,
  quickLoad,
  // Held: the game runs backwards. Only a key holds it; a pad control bound to it does nothing.
  rewind
};

struct ActionInfo {
  const char* name;  // the key in the settings file's [keys] and [gamepad] tables
  PcKey key;         // 0 for a host action
  HostAction action;
  std::vector<std::string> keyDefaults;  // key names (keyNamed)
  std::vector<std::string> padDefaults;  // pad control names (padControlNamed)
};
// Every PC key the game reads and every host action, in the order the settings file lists them.
const std::vector<ActionInfo>& actions();

// The names bound to one action, and the line of the file they came from (0 for a default, or
// where there are no lines).
struct BindingEntry {
  std::string action;
  std::vector<std::string> names;
  int line = 0;
};

// One entry for every action, in the order of actions(), with its default keys or controls.
std::vector<BindingEntry> defaultKeyEntries();
std::vector<BindingEntry> defaultPadEntries();

}  // namespace hux
