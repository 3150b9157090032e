#pragma once
// Which key of a host's keyboard or control of a pad stands for which PC key or host action.
// Letter and digit keys are found by what they type on the player's layout (the key that types
// "y" is y), every other key by its place, so the arrows and Insert sit where a US keyboard has
// them whatever the layout. A key bound to nothing is the PC key at its place; a pad control
// bound to nothing is nothing.

#include <map>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/player/actions.h"
#include "platform/player/key_names.h"

namespace hux {

struct Target {
  PcKey key = 0;  // 0: none
  HostAction action = HostAction::none;
  bool operator==(const Target&) const = default;
  bool empty() const { return key == 0 && action == HostAction::none; }
};

class Bindings {
 public:
  // The defaults of actions().
  Bindings();
  // From the entries of [keys] and [gamepad] (one for each action, in the order of actions());
  // a name that means nothing, or a key or control bound twice, is reported in `problems`
  // ("FILE:LINE: keys.insert: ...", or "keys.insert: ..." with no `path`) and left out.
  Bindings(const std::vector<BindingEntry>& keys, const std::vector<BindingEntry>& pads,
           const std::string& path, std::vector<std::string>& problems);

  // The key at `place` that types `typed` ('a'..'z', '0'..'9', or 0 for anything else).
  Target forKey(HostKey place, char typed) const;
  // A pad's button, or one of its axes pushed towards its positive end or not.
  Target forButton(int button) const;
  Target forAxis(int axis, bool positive) const;

 private:
  std::map<int, Target> byPlace_, byTyped_, byButton_, byAxis_;
};

}  // namespace hux
