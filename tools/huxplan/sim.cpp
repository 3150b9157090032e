/*
 * Plays one planned action as a keystroke and a frame of game rules; keyOf supplies the key to the
 * step, scriptName spells the same action as text.
 */
#include "tools/huxplan/sim.h"

#include "platform/pc/keyboard.h"

namespace hux::plan {

PcKey keyOf(Action a) {
  switch (a) {
    case Action::right:
      return keys::right;
    case Action::left:
      return keys::left;
    case Action::insert:
      return keys::insert;
    case Action::up:
      return keys::up;
    case Action::down:
      return keys::down;
    case Action::none:
      break;
  }
  // Reached for none; step takes 0 to mean that no key is struck.
  return 0;
}

const char* scriptName(Action a) {
  switch (a) {
    case Action::right:
      return "right";
    case Action::left:
      return "left";
    case Action::insert:
      return "insert";
    case Action::up:
      return "up";
    case Action::down:
      return "down";
    case Action::none:
      break;
  }
  return "";
}

Sim::Sim() = default;

void Sim::step(Action a) {
  if (PcKey k = keyOf(a)) {
    // Down and up at once: the word is in the buffer and no repeat is ever made.
    m_.pc.keyboard().keyDown(k, m_.pc.now());
    m_.pc.keyboard().keyUp(k, m_.pc.now());
  }
  // Cleared before the rules run, so a true value after the step was set in this frame.
  m_.game.world.roomDone = false;
  m_.game.updateMotion();
  m_.game.checkCollisions();
  m_.game.checkRoomEdges();
}

}  // namespace hux::plan
