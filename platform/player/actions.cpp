#include "platform/player/actions.h"

#include "platform/pc/keyboard.h"

namespace hux {

const std::vector<ActionInfo>& actions() {
  // A player with nothing but a pad must be able to answer the question at the end too: the
  // buttons left free by play answer it, Y for yes and X for no.
  static const std::vector<ActionInfo> table = {
      {"up", keys::up, HostAction::none, {"Up"}, {"dpup", "lefty-"}},
      {"down", keys::down, HostAction::none, {"Down"}, {"dpdown", "lefty+"}},
      {"left", keys::left, HostAction::none, {"Left"}, {"dpleft", "leftx-"}},
      {"right", keys::right, HostAction::none, {"Right"}, {"dpright", "leftx+"}},
      {"insert", keys::insert, HostAction::none, {"Insert"}, {"a"}},
      {"end", keys::end, HostAction::none, {"End"}, {"b"}},
      {"space", keys::space, HostAction::none, {"Space"}, {"start"}},
      {"y", keys::letter('y'), HostAction::none, {"y"}, {"y"}},
      {"n", keys::letter('n'), HostAction::none, {"n"}, {"x"}},
      {"pause", 0, HostAction::pause, {"Pause", "Escape"}, {"back"}},
      {"screenshot", 0, HostAction::screenshot, {"F12"}, {}},
      {"fullscreen", 0, HostAction::fullscreen, {"F11"}, {}},
      {"quick_save", 0, HostAction::quickSave, {"F5"}, {}},
      {"quick_load", 0, HostAction::quickLoad, {"F9"}, {}},
      {"rewind", 0, HostAction::rewind, {"Backspace"}, {}},
  };
  return table;
}

std::vector<BindingEntry> defaultKeyEntries() {
  std::vector<BindingEntry> out;
  for (const ActionInfo& a : actions()) out.push_back({a.name, a.keyDefaults, 0});
  return out;
}

std::vector<BindingEntry> defaultPadEntries() {
  std::vector<BindingEntry> out;
  for (const ActionInfo& a : actions()) out.push_back({a.name, a.padDefaults, 0});
  return out;
}

}  // namespace hux
