#pragma once
// A game on the headless PC, with helpers to type keys the way a player would and to run the
// motion and collision halves of a frame.

#include <cstdint>
#include <memory>

#include "platform/pc/keyboard.h"
#include "program/headless_game.h"

namespace hux::test {

struct Rig : HeadlessGame {
  Rig() : HeadlessGame({.display = false}) {}
  World& w = game.world;

  // Presses and releases `key` (with Shift held when `shift`) and lets the keyboard take it,
  // so that it waits in the BIOS buffer.
  void type(PcKey key, bool shift = false) {
    EmuTime t = pc.now();
    if (shift) host.press(t, keys::leftShift);
    host.tap(t + kNsPerMs, key);
    if (shift) host.release(t + 25 * kNsPerMs, keys::leftShift);
    pc.advanceTo(t + 30 * kNsPerMs);
  }
  // Motion and collisions of one frame.
  void frame() {
    game.updateMotion();
    game.checkCollisions();
  }
  // A set-up world playing room 1 emptied of everything, so that a test puts in it only what
  // it needs; the templates and the hero are as set-up leaves them.
  Room& emptyRoom() {
    game.setUpWorld();
    w.currentRoom = 1;
    w.rooms[1] = Room{};
    return w.rooms[1];
  }
};

inline std::unique_ptr<Rig> makeRig() {
  return std::make_unique<Rig>();
}

}  // namespace hux::test
