#pragma once
// The frontend's keyboard and pad as the PC's keys. A key of the frontend's keyboard (a libretro
// key code, RETROK_*) is the PC key at its place on a US keyboard, but for letters, which are
// the letter the frontend reports (the key that types y is y, as on the desktop). The RetroPad's
// controls stand for the keys the game reads, as the desktop's gamepad defaults do.

#include <cstdint>
#include <vector>

#include "platform/host.h"

namespace hux {

// The PC key for libretro key code `retroKey`, or 0 for a key the PC keyboard has not.
PcKey pcKeyFromRetroKey(unsigned retroKey);

// A libretro key code by the name the desktop's settings give its key ("Up", "Insert", "Space",
// "y", ...), or 0 for a name of no key here.
unsigned retroKeyNamed(const char* name);

// What a RetroPad control stands for, and the name the frontend's remap menu shows for it.
struct PadControl {
  unsigned id;  // RETRO_DEVICE_ID_JOYPAD_*
  PcKey key;
  const char* description;
};
const std::vector<PadControl>& padControls();

}  // namespace hux
