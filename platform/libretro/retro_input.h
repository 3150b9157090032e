#pragma once
// The frontend's pad, stick and keyboard as the host's sources of PC keys: read once a frame,
// after the frontend's input poll, and handed to the host before the frame runs. The pad is
// asked for the same inputs in the same order every frame, as a frontend's movie records them.

#include <libretro.h>

#include <array>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/libretro/retro_host.h"
#include "platform/player/axis_directions.h"

namespace hux {

class RetroInput {
 public:
  // A key of the frontend's keyboard went down or up (from its keyboard callback, on whichever
  // thread the frontend calls it): taken at the next read().
  void keyboardEvent(bool down, unsigned retroKey);
  // Hands the keyboard's keys since the last read, then the changes of pad 0's controls and of
  // its left stick, to `host`.
  void read(retro_input_state_t state, RetroHost& host);
  // Forgets every control held, as for a fresh game; keys not yet read are dropped.
  void clear();

  // Which of the pad's controls and stick directions are held, as bits, and back (for a state).
  std::uint32_t heldBits() const;
  void setHeldBits(std::uint32_t bits);

  // What each of pad 0's controls stands for, for the frontend's remap menu; ends with an empty
  // descriptor, as the frontend wants it.
  static std::vector<retro_input_descriptor> descriptors();

 private:
  void stick(retro_input_state_t state, AxisDirections& axis, unsigned id, std::uint32_t source,
             RetroHost& host);

  std::mutex mutex_;
  std::vector<std::pair<unsigned, bool>> keys_;
  std::array<bool, 16> held_{};
  AxisDirections stickX_, stickY_;
};

}  // namespace hux
