#pragma once
// A second game on a PC of its own, for trying keys out on a copy of the world: it runs the
// rules half of a frame (motion, collisions, the room edges) and nothing else. Nothing is drawn
// and the train is never triggered, which is what a run with every random draw 0 does.

#include <cstdint>

#include "program/headless_game.h"

namespace hux::plan {

// What the hero can be given in one frame. `none` is a frame without a key.
enum class Action : std::uint8_t { none, right, left, insert, up, down };

// The physical key of an action; 0 for none.
PcKey keyOf(Action a);
// The key's name in a huxsim script ("right", ...); empty for none.
const char* scriptName(Action a);

class Sim {
 public:
  Sim();
  Sim(const Sim&) = delete;
  Sim& operator=(const Sim&) = delete;

  World& world() { return m_.game.world; }
  Game& game() { return m_.game; }

  // One frame of rules on world(): `a`'s key waits in the BIOS buffer when the frame begins,
  // then updateMotion, checkCollisions and checkRoomEdges run. roomDone is cleared first, as the
  // room loop leaves it when the next frame starts.
  void step(Action a);

 private:
  HeadlessGame m_{{.display = false, .audio = false}};
};

}  // namespace hux::plan
