#include "game/game.h"

namespace hux {

namespace {

// Every falling object starts its next drop from here, whatever its yMin.
constexpr std::int16_t kFallRestartY = 100;

}  // namespace

void Game::updateMotion() {
  handleKey();
  moveCreatures();
  // After the creatures and the key: a bomb thrown this frame is advanced once already.
  animateBomb();
  moveFallingObjects();
  moveTrain();
}

void Game::moveCreatures() {
  // Slots are moved whether active or not: a dead creature walks on unseen, and an empty slot,
  // all zero, stays at 0,0 with its frame going to 1.
  forEachSlot(1, 3, [this] {
    Actor& a = room().actors[world.slotIndex];
    auto& clamped = world.clampFlags[static_cast<std::size_t>(world.slotIndex)];
    a.x = creatureStep(a.x, a.xMax, a.xMin, a.dx);
    if (clamped) {
      clamped = false;
      a.dx = static_cast<std::int16_t>(-a.dx);
    }
    a.y = creatureStep(a.y, a.yMax, a.yMin, a.dy);
    if (clamped) {
      clamped = false;
      a.dy = static_cast<std::int16_t>(-a.dy);
    }
    // With the dx just turned: a creature shows its other half in the frame it turns.
    a.frame = cycleFrame(a.frame, a.frameMax, a.frameSplit, a.dx);
  });
}

void Game::moveFallingObjects() {
  forEachSlot(kFirstFallingSlot, kLastFallingSlot, [this] {
    Prop& p = room().props[world.slotIndex];
    // yMin is passed as the bound above, but a fall only ever goes down; the restart height
    // is fixed.
    p.y = fallStep(p.y, p.yMax, p.yMin, p.dy);
    if (world.fallClamped) {
      p.y = kFallRestartY;
      world.fallClamped = false;
    }
  });
}

void Game::moveTrain() {
  Prop& t = room().props[kTrainSlot];
  if (!t.active) return;
  t.x = trainStep(t.x, t.xMax, t.xMin, t.dx);
  // The step that passes the far end has already made the train inactive, before this frame's
  // collisions and drawing: it is gone in the frame it stops.
  if (world.clampFlags[0]) {
    world.clampFlags[0] = false;
    t.dx = static_cast<std::int16_t>(-t.dx);
  }
}

}  // namespace hux
