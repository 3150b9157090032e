#include <cstdlib>

#include "game/constants.h"
#include "game/game.h"

namespace hux {

namespace {

constexpr std::int16_t kBlastFrame = 8;
constexpr std::int16_t kBlastDamage = 10;
constexpr std::int16_t kHitByCreatureFrame = 8;
constexpr std::int16_t kHazardFrame = 7;

constexpr std::uint16_t kPickupToneHz = 800;
constexpr std::uint16_t kPickupToneMs = 7;

bool near(std::int16_t a, std::int16_t b, int reach) {
  return std::abs(a - b) < reach;
}

}  // namespace

void Game::checkCollisions() {
  Actor& hero = world.hero;
  Room& here = room();
  const Prop& bomb = here.props[kBombSlot];
  const bool blast = bomb.active && bomb.frame == kBlastFrame;

  // Heights only: the pickup stands on a way up, and the hero leaves his floor line only by
  // climbing one, so he takes it at its height wherever his x. The last room's pickup, drawn
  // 15 pixels right of its way up, is taken this way too. It comes before any loss of the
  // frame, so a hero on 0 lives who takes it and is hit in the same frame plays on.
  Prop& pickup = here.props[kPickupSlot];
  if (near(hero.y, pickup.y, kPickupReach) && pickup.active) {
    runtime_.toneOn(kPickupToneHz);
    runtime_.delay(kPickupToneMs);
    runtime_.toneOff();
    ++hero.lives;
    pickup.active = false;
  }

  forEachSlot(1, 3, [&] {
    Actor& c = here.actors[world.slotIndex];
    // Every creature in contact takes its own life in every frame of the contact: nothing
    // makes the hero safe for a while after a hit.
    if (near(c.x, hero.x, kCreatureReach) && near(c.y, hero.y, kCreatureReach) && c.active) {
      --hero.lives;
      hero.frame = kHitByCreatureFrame;
    }
    // The blast does not look at the creature's active flag: a dead one in range loses hit
    // points too, to no effect.
    if (near(c.x, bomb.x, kBlastOnCreature) && near(c.y, bomb.y, kBlastOnCreature) && blast) {
      c.lives = static_cast<std::int16_t>(c.lives - kBlastDamage);
    }
    // Death comes after the contact test, so a creature still takes a life in the frame the
    // blast kills it.
    if (c.lives < 0 && c.active) c.active = false;
  });

  // However many hazards hold, one life at most is lost to them in a frame.
  const Prop& fallingA = here.props[kFirstFallingSlot];
  const Prop& fallingB = here.props[kLastFallingSlot];
  const Prop& train = here.props[kTrainSlot];
  const bool hazard =
      (blast && near(hero.x, bomb.x, kBlastOnHero) && near(hero.y, bomb.y, kBlastOnHero)) ||
      (fallingA.active && near(hero.x, fallingA.x, kFallingReach) &&
       near(hero.y, fallingA.y, kFallingReach)) ||
      (fallingB.active && near(hero.x, fallingB.x, kFallingReach) &&
       near(hero.y, fallingB.y, kFallingReach)) ||
      // The train's own y is not compared: a crawling hero, or one at y 60 or above, is safe.
      (train.active && near(hero.x, train.x, kTrainReach) && hero.y > kTrainTop && !world.crawling);
  if (hazard) {
    --hero.lives;
    hero.frame = kHazardFrame;
  }

  // Below zero, not at zero: a hero on 0 lives plays on until his next loss.
  if (hero.lives < 0) world.roomDone = true;
}

}  // namespace hux
