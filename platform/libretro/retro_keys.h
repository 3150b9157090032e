#pragma once
// The frontend's keyboard and pad as the PC's keys, through the player's side every host
// shares: a key of the frontend's keyboard (a libretro key code, RETROK_*) is the key at its
// place on a US keyboard, letters and digits by what they type (the key that types y is y), and
// the RetroPad's controls are the shared pad controls of the same names (A, B, X, Y, Start, Back
// for Select, the cross and the left stick), bound as the desktop binds them by default. What
// stands for a host action there (Escape and Pause, F11, F12, Select) is the frontend's, and
// reaches nothing.

#include <cstdint>
#include <vector>

#include "platform/host.h"
#include "platform/player/key_names.h"

namespace hux {

// The place of libretro key code `retroKey`, or 0 for a key a PC keyboard has not.
HostKey placeOfRetroKey(unsigned retroKey);
// The PC key that `retroKey` stands for, or 0 for none.
PcKey pcKeyFromRetroKey(unsigned retroKey);

// A RetroPad control that stands for a PC key, and the name the frontend's remap menu shows.
struct RetroPadControl {
  unsigned id;  // RETRO_DEVICE_ID_JOYPAD_*
  PcKey key;
  const char* description;
};
// The RetroPad's buttons and cross, in the order the core asks for them each frame.
const std::vector<RetroPadControl>& padControls();
// The PC key the left stick stands for, pushed along `axisId` (RETRO_DEVICE_ID_ANALOG_X or _Y)
// towards its positive end or not.
PcKey stickKey(unsigned axisId, bool positive);

}  // namespace hux
