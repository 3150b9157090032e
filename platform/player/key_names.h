#pragma once
// The keys of a host's keyboard and the controls of its pads, by the names the settings file
// and the page's storage give them. A key is known by its place: the PC key at that place on a
// US keyboard, whatever the layout in use, so that every host (SDL's scancodes, the browser's
// KeyboardEvent.code) names the same key the same way. Pad controls are those of the common
// pad with two sticks, two triggers, a cross and four buttons on the right.

#include <optional>
#include <string>
#include <string_view>

#include "platform/host.h"

namespace hux {

// A key of the host's keyboard by its place: a PcKey, or kPauseKey.
using HostKey = std::uint16_t;
// Pause, which a PC keyboard sends as a sequence of its own with no make code: no PC key stands
// at its place, but it can be bound.
constexpr HostKey kPauseKey = 0x245;

// The key named `name` (case does not matter): "Up", "Insert", "Keypad 0", "Left Ctrl", "F12",
// "A", "1", ...; nothing for a name no key has.
std::optional<HostKey> keyNamed(std::string_view name);
// The name of the key at `place`; empty for a place with no name.
std::string keyName(HostKey place);

// Pad controls: buttons by these numbers, then the directions of the sticks and triggers.
enum PadButton : int {
  padA,
  padB,
  padX,
  padY,
  padBack,
  padGuide,
  padStart,
  padLeftStick,
  padRightStick,
  padLeftShoulder,
  padRightShoulder,
  padDpUp,
  padDpDown,
  padDpLeft,
  padDpRight,
  padMisc1,
  padPaddle1,
  padPaddle2,
  padPaddle3,
  padPaddle4,
  padTouchpad,
  padButtonCount
};
enum PadAxis : int {
  padLeftX,
  padLeftY,
  padRightX,
  padRightY,
  padLeftTrigger,
  padRightTrigger,
  padAxisCount
};

// A named pad control: a button, or an axis pushed towards one of its ends.
struct PadControl {
  bool isAxis = false;
  int index = 0;          // a PadButton or a PadAxis
  bool positive = false;  // for an axis: towards its positive end
  bool operator==(const PadControl&) const = default;
};
// "a", "dpup", "start", ...; "leftx-", "lefttrigger+", ... (case does not matter); nothing for
// a name no control has.
std::optional<PadControl> padControlNamed(std::string_view name);
std::string padControlName(const PadControl& control);

}  // namespace hux
