/*
 * Pins down what a pass of checkCollisions does to the hero's lives and frame, to creatures, to
 * the pickup and to roomDone. A test builds a rig, fills a room's actors and prop slots, and then
 * either calls checkCollisions directly, so that nothing moves between setup and verdict, or runs
 * whole frames through rig->frame(), where movement and typed keys take part. The hero starts at x
 * 20, y 150 with 5 lives and frame 1, and tests that do not place him rely on those values.
 */
#include <gtest/gtest.h>

#include <vector>

#include "tests/support/machine.h"

namespace hux {
namespace {

using test::makeRig;
using test::Rig;

// A creature that stands still wherever it is put.
Actor standing(std::int16_t x, std::int16_t y, std::int16_t lives = 1) {
  Actor a{"mouse.hux", 1, x, y};
  a.lives = lives;
  a.active = true;
  return a;
}

// The slot a prop is put in decides its part, not its contents: the same object is a falling
// object in slots 2 and 3, the train in kTrainSlot and an extra life in kPickupSlot.
Prop object(std::int16_t x, std::int16_t y, bool active = true) {
  Prop p{"hjk.hux", Real6::fromWhole(1), x, y};
  p.active = active;
  return p;
}

// A bomb already on frame 8, where the blast hurts. Under direct calls of checkCollisions it stays
// on that frame, so a second call meets the same blast.
Prop bombAtBlast(std::int16_t x, std::int16_t y) {
  Prop b = object(x, y);
  b.frame = Real6::fromWhole(8);
  b.frameMax = 8;
  b.frameFirst = 1;
  return b;
}

TEST(CheckCollisions, AMouseWalkingThroughAStandingHeroTakesSixLives) {
  auto rig = makeRig();
  Room& room = rig->emptyRoom();
  room.actors[1] = rig->w.mouse;
  rig->w.hero.x = 150;
  std::vector<std::int16_t> contacts;
  for (int frame = 1; frame <= 30 && !rig->w.roomDone; ++frame) {
    const std::int16_t lives = rig->w.hero.lives;
    rig->frame();
    if (rig->w.hero.lives != lives) {
      EXPECT_EQ(rig->w.hero.lives, lives - 1);
      EXPECT_EQ(rig->w.hero.frame, 8);
      contacts.push_back(room.actors[1].x);
    }
    // On 0 lives he plays on; the next loss ends the room in the same frame.
    EXPECT_EQ(rig->w.roomDone, rig->w.hero.lives < 0);
  }
  // The mouse moves 3 a frame and each frame in reach costs a life, with no pause after a hit. At
  // x 142 it is 8 away from the hero at 150, at 157 it is 7 away; 139 would be 11 away, too far.
  // Six contacts take 5 lives to -1, which also ends the loop.
  EXPECT_EQ(contacts, (std::vector<std::int16_t>{142, 145, 148, 151, 154, 157}));
  EXPECT_EQ(rig->w.hero.lives, -1);
  EXPECT_TRUE(rig->w.roomDone);
}

TEST(CheckCollisions, CreatureContactIsStrictInBothAxes) {
  struct Case {
    std::int16_t dx, dy;
    bool active;
    bool contact;
  };
  // Each axis is compared by itself and must be under 10: 9,9 touches although it is over 12 away
  // in a straight line, while 10,0 misses although the heights are equal. The last case stands
  // right on the hero but is inactive.
  const std::vector<Case> cases = {{9, 9, true, true},
                                   {-9, -9, true, true},
                                   {10, 0, true, false},
                                   {0, -10, true, false},
                                   {0, 0, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy << " active " << c.active);
    // Each case needs a fresh rig, as a contact changes the lives and the frame that the next case
    // expects at 5 and 1.
    auto rig = makeRig();
    Room& room = rig->emptyRoom();
    room.actors[3] =
        standing(static_cast<std::int16_t>(100 + c.dx), static_cast<std::int16_t>(150 + c.dy));
    room.actors[3].active = c.active;
    rig->w.hero.x = 100;
    rig->game.checkCollisions();
    EXPECT_EQ(rig->w.hero.lives, c.contact ? 4 : 5);
    EXPECT_EQ(rig->w.hero.frame, c.contact ? 8 : 1);
  }
}

TEST(CheckCollisions, TheBlastTakesTenHitPointsWithinFortyNine) {
  struct Case {
    std::int16_t dx, dy;
    bool bombActive;
    int quartersPastSeven;  // the bomb's frame: 7 + this / 4
    std::int16_t lives, livesAfter;
    bool activeAfter;
  };
  // The blast reaches under 50 in each axis separately, so the corner at 49,49 is hit and 50,0 is
  // not. It takes 10 at once: 1 becomes -9 and the creature is dead, 10 becomes 0 and it stays
  // active. Three quarters give frame 7.75, which does no harm yet; four give 8.
  const std::vector<Case> cases = {
      {49, 49, true, 4, 1, -9, false}, {-49, -49, true, 4, 1, -9, false},
      {50, 0, true, 4, 1, 1, true},    {0, 50, true, 4, 1, 1, true},
      {0, 0, false, 4, 1, 1, true},    {0, 0, true, 3, 1, 1, true},
      {0, 0, true, 4, 10, 0, true},  // dead only below zero
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy << " " << c.bombActive << " "
                                    << c.quartersPastSeven << " " << c.lives);
    auto rig = makeRig();
    Room& room = rig->emptyRoom();
    room.actors[2] = standing(static_cast<std::int16_t>(200 + c.dx),
                              static_cast<std::int16_t>(100 + c.dy), c.lives);
    room.props[kBombSlot] = bombAtBlast(200, 100);
    room.props[kBombSlot].active = c.bombActive;
    Real6 frame = Real6::fromWhole(7);
    for (int i = 0; i < c.quartersPastSeven; ++i) frame = frame.plusQuarter();
    room.props[kBombSlot].frame = frame;
    rig->game.checkCollisions();
    EXPECT_EQ(room.actors[2].lives, c.livesAfter);
    EXPECT_EQ(room.actors[2].active, c.activeAfter);
    EXPECT_EQ(rig->w.hero.lives, 5);  // far from everything
  }
}

TEST(CheckCollisions, ADeadCreatureLosesHitPointsButNothingElse) {
  auto rig = makeRig();
  Room& room = rig->emptyRoom();
  room.actors[1] = standing(20, 150, -9);
  room.actors[1].active = false;
  room.props[kBombSlot] = bombAtBlast(60, 140);
  rig->game.checkCollisions();
  // The blast does not ask whether a creature is active: 40 away in x and 10 in y, this one goes
  // from -9 to -19.
  EXPECT_EQ(room.actors[1].lives, -19);
  EXPECT_FALSE(room.actors[1].active);
  EXPECT_EQ(rig->w.hero.lives, 5);  // no contact with a dead creature; the blast is 40 away
}

TEST(CheckCollisions, ACreatureKilledByTheBlastStillTouchesInThatFrame) {
  auto rig = makeRig();
  Room& room = rig->emptyRoom();
  room.actors[1] = standing(20, 150, 2);
  room.props[kBombSlot] = bombAtBlast(60, 150);
  rig->game.checkCollisions();
  // The blast takes the creature from 2 to -8, yet its contact still costs a life in the same
  // call. If the kill counted before contact was judged, the hero would keep 5.
  EXPECT_FALSE(room.actors[1].active);
  EXPECT_EQ(rig->w.hero.lives, 4);
  EXPECT_EQ(rig->w.hero.frame, 8);
  // By the second call the creature is inactive, so standing on the hero no longer costs anything.
  rig->game.checkCollisions();
  EXPECT_EQ(rig->w.hero.lives, 4);
}

TEST(CheckCollisions, TwoCreaturesAndAFallingObjectTakeThreeLivesInOneFrame) {
  auto rig = makeRig();
  Room& room = rig->emptyRoom();
  room.actors[1] = standing(20, 150);
  room.actors[3] = standing(25, 145);
  room.props[3] = object(20, 155);
  rig->game.checkCollisions();
  // Creature contacts add up and the hazard comes on top: 5 - 2 - 1 = 2. The frame left at the end
  // is the hazard's 7, not the contact's 8.
  EXPECT_EQ(rig->w.hero.lives, 2);
  EXPECT_EQ(rig->w.hero.frame, 7);
}

TEST(CheckCollisions, AtMostOneHazardHitAFrame) {
  auto rig = makeRig();
  Room& room = rig->emptyRoom();
  room.props[kBombSlot] = bombAtBlast(20, 135);
  room.props[2] = object(20, 150);
  room.props[3] = object(20, 150);
  room.props[kTrainSlot] = object(0, 109);
  // Either falling object lies right on the hero and the train is 20 away in x, so each would take
  // a life alone; together they still cost one.
  rig->game.checkCollisions();
  EXPECT_EQ(rig->w.hero.lives, 4);
  EXPECT_EQ(rig->w.hero.frame, 7);
  EXPECT_FALSE(rig->w.roomDone);
}

TEST(CheckCollisions, HazardsAndTheirReach) {
  struct Case {
    const char* name;
    std::int16_t slot;  // the hazard's Prop slot
    std::int16_t dx;    // its x minus the hero's
    std::int16_t heroY;
    std::int16_t propY;
    bool active, crawling;
    bool hit;
  };
  // A falling object must be under 10 away in both axes, and crawling does not help against it.
  // The train needs under 30 in x and a hero who is not crawling; his own height decides the rest,
  // hit at y 70 but not at 60, whatever the train's y is.
  const std::vector<Case> cases = {
      {"falling object 9 away", 2, 9, 150, 141, true, false, true},
      {"falling object 10 away in x", 3, 10, 150, 150, true, false, false},
      {"falling object 10 away in y", 2, 0, 150, 140, true, false, false},
      {"falling object inactive", 3, 0, 150, 150, false, false, false},
      {"falling object, crawling", 2, 0, 150, 150, true, true, true},
      {"train 29 away", kTrainSlot, -29, 70, 109, true, false, true},
      {"train 30 away", kTrainSlot, 30, 70, 109, true, false, false},
      {"train, hero at y 60", kTrainSlot, 0, 60, 109, true, false, false},
      {"train, crawling", kTrainSlot, 0, 150, 109, true, true, false},
      {"train stopped", kTrainSlot, 0, 150, 109, false, false, false},
      {"train's own y not compared", kTrainSlot, 0, 150, -500, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto rig = makeRig();
    Room& room = rig->emptyRoom();
    rig->w.hero.x = 100;
    rig->w.hero.y = c.heroY;
    rig->w.crawling = c.crawling;
    room.props[c.slot] = object(static_cast<std::int16_t>(100 + c.dx), c.propY, c.active);
    rig->game.checkCollisions();
    EXPECT_EQ(rig->w.hero.lives, c.hit ? 4 : 5);
    EXPECT_EQ(rig->w.hero.frame, c.hit ? 7 : 1);
  }
}

TEST(CheckCollisions, AFallingObjectOverAStandingHeroTakesThreeLives) {
  auto rig = makeRig();
  Room& room = rig->emptyRoom();
  room.props[2] = rig->w.fallingObjectA;
  rig->w.hero.x = 160;
  std::vector<std::int16_t> hits;
  for (int frame = 1; frame <= 21; ++frame) {
    const std::int16_t lives = rig->w.hero.lives;
    rig->frame();
    if (rig->w.hero.lives < lives) hits.push_back(room.props[2].y);
  }
  // The object drops 5 a frame and hits again in each frame in reach. At y 140 and 160 it is
  // exactly 10 from the hero's 150, which is outside, so three hits remain.
  EXPECT_EQ(hits, (std::vector<std::int16_t>{145, 150, 155}));
  EXPECT_EQ(rig->w.hero.lives, 2);
}

TEST(CheckCollisions, ThePickupIsJudgedByHeightAlone) {
  struct Case {
    std::int16_t heroY;
    bool taken;
  };
  // Heights 46 to 54 take the pickup, so its reach is under 5 around y 50, tighter than the 10
  // used for creatures and falling objects.
  for (Case c : {Case{45, false}, Case{46, true}, Case{54, true}, Case{55, false}}) {
    SCOPED_TRACE(c.heroY);
    auto rig = makeRig();
    Room& room = rig->emptyRoom();
    room.props[kPickupSlot] = rig->w.pickupA;
    rig->w.hero.x = 295;
    rig->w.hero.y = c.heroY;
    rig->game.checkCollisions();
    EXPECT_EQ(rig->w.hero.lives, c.taken ? 6 : 5);
    EXPECT_EQ(room.props[kPickupSlot].active, !c.taken);
    EXPECT_EQ(rig->host.tones().size(), c.taken ? 1u : 0u);
    rig->game.checkCollisions();
    EXPECT_EQ(rig->w.hero.lives, c.taken ? 6 : 5);  // taken once
  }
}

TEST(CheckCollisions, ThePickupIsTakenOnTheTenthClimbWithItsTone) {
  struct Case {
    std::int16_t room, x;
  };
  for (Case c : {Case{1, 40}, Case{1, 49}, Case{8, 280}, Case{15, 256}, Case{15, 274}}) {
    SCOPED_TRACE(testing::Message() << "room " << c.room << " x " << c.x);
    auto rig = makeRig();
    // The rooms must be filled in here, as the test climbs in real rooms and needs the pickup each
    // one holds.
    rig->game.setUpWorld();
    rig->w.currentRoom = c.room;
    rig->w.hero.x = c.x;
    const Prop& pickup = rig->w.rooms[c.room].props[kPickupSlot];
    for (int press = 1; press <= 10; ++press) {
      rig->type(keys::up);
      rig->frame();
      EXPECT_EQ(rig->w.hero.y, 150 - 10 * press);
      // Each press climbs 10, so the ninth leaves the hero at y 60, out of the pickup's reach, and
      // the tenth brings him to 50, inside it.
      EXPECT_EQ(rig->w.hero.lives, press < 10 ? 5 : 6) << press;
      EXPECT_EQ(pickup.active, press < 10) << press;
    }
    ASSERT_EQ(rig->host.tones().size(), 1u);
    const Tone& tone = rig->host.tones()[0];
    EXPECT_EQ(tone.hz, 800u);
    // The length may run over 7 ms by less than a tenth of a millisecond, but may not fall short.
    EXPECT_GE(tone.length, 7 * kNsPerMs);
    EXPECT_LT(tone.length, 7 * kNsPerMs + kNsPerMs / 10);
  }
}

TEST(CheckCollisions, LivesBelowZeroEndTheRoom) {
  struct Case {
    std::int16_t lives;
    bool pickup;
    std::int16_t after;
    bool done;
  };
  // The room ends on the total after all gains and losses: with 0 lives, a contact and a pickup, 0
  // - 1 + 1 = 0 and play goes on. Testing for the end before the pickup is counted would break
  // that case.
  const std::vector<Case> cases = {
      {1, false, 0, false}, {0, false, -1, true}, {0, true, 0, false}, {-1, false, -2, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lives << " pickup " << c.pickup);
    auto rig = makeRig();
    Room& room = rig->emptyRoom();
    rig->w.hero.lives = c.lives;
    room.actors[1] = standing(20, 150);
    // The pickup is 280 to the right of the hero and still taken, because its y equals his.
    if (c.pickup) room.props[kPickupSlot] = object(300, 150);
    rig->game.checkCollisions();
    EXPECT_EQ(rig->w.hero.lives, c.after);
    EXPECT_EQ(rig->w.roomDone, c.done);
  }
}

}  // namespace
}  // namespace hux
