#pragma once
// The bindings as a page keeps them in the browser's storage: JSON of the settings file's two
// tables, each naming only the actions the player changed,
//
//   {"keys": {"insert": ["z"], "end": ["x", "Left Ctrl"]}, "gamepad": {"pause": ["start"]}}
//
// Whatever the storage holds (another version's, a hand's, a damaged one), reading it never
// fails: a part that cannot be used is named in one line and its default stands in for it.

#include <string>
#include <string_view>
#include <vector>

#include "platform/player/actions.h"

namespace hux {

struct StoredBindings {
  // One entry for every action, in the order of actions().
  std::vector<BindingEntry> keys = defaultKeyEntries(), gamepad = defaultPadEntries();
  // One line each: "keys.insert: what is wrong; the default is used".
  std::vector<std::string> problems;
};

StoredBindings readStoredBindings(std::string_view json);

// Every action with its default keys and pad controls, as JSON for a page's panel:
// [{"name": "up", "keys": ["Up"], "gamepad": ["dpup", "lefty-"]}, ...].
std::string actionsJson();

}  // namespace hux
