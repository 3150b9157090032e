#pragma once
// Which desktop key or gamepad control stands for which PC key or host action. Letter and digit
// keys are found by what they type on the desktop's layout (the key that types "y" is y), every
// other key by its place, so the arrows and Insert sit where a US keyboard has them whatever the
// layout. A key bound to nothing is the PC key at its place.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/sdl/settings.h"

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
  // From the settings' [keys] and [gamepad]; a name that means nothing, or a control bound
  // twice, is reported in `problems` ("FILE:LINE: keys.insert: ...") and left out.
  Bindings(const Settings& settings, const std::string& path, std::vector<std::string>& problems);

  // The desktop key at SDL scancode `scancode` that types SDL keycode `keycode`.
  Target forKey(int scancode, int keycode) const;
  // SDL game controller button `button`; axis `axis` pushed towards its positive end or not.
  Target forButton(int button) const;
  Target forAxis(int axis, bool positive) const;

 private:
  void bind(const Settings& settings, const std::string& path, std::vector<std::string>& problems);

  std::map<int, Target> byScancode_, byKeycode_, byButton_, byAxis_;
};

}  // namespace hux
