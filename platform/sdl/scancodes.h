#pragma once
// The desktop's physical keys as the keys of a US PC keyboard. Keys are named by position (SDL's
// scancodes, the USB usage numbers), so a player on any layout finds the game's keys where a US
// keyboard has them.

#include "platform/host.h"

namespace hux {

// The set-1 make code of the key at USB keyboard usage `scancode` (grey keys with kExtended), or
// 0 for a key the PC keyboard does not have (Pause, the media keys, ...).
PcKey pcKeyFromScancode(int scancode);

}  // namespace hux
