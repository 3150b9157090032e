/*
 * Checks two things decided between frames of motion: whether a random draw starts the train, and
 * what changes when the hero leaves by a side of the room.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "tests/support/machine.h"

namespace hux {
namespace {

using test::makeRig;

TEST(TriggerTrain, OnlyADrawAbove990StartsTheTrainWithItsTone) {
  struct Case {
    std::int32_t draw;
    bool starts;
  } cases[] = {{0, false}, {989, false}, {990, false}, {991, true}, {999, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.draw);
    auto rig = makeRig();
    rig->emptyRoom();
    // The draw is fixed before the call, so the limit can be tested from both sides.
    rig->runtime.setRandomDraws({c.draw});
    rig->game.triggerTrain();
    EXPECT_EQ(rig->w.rooms[1].props[kTrainSlot].active, c.starts);
    EXPECT_EQ(rig->host.tones().size(), c.starts ? 1u : 0u);
  }
}

TEST(CheckRoomEdges, TheRoomEnteredLosesItsBombAndTheRoomLeftKeepsIts) {
  struct Case {
    // An arriving hero stands just inside the opposite edge: 294 is one short of the 295 that
    // leads right, so he is not sent straight back.
    std::int16_t from, heroX, to, heroXAfter;
  } cases[] = {{3, 295, 4, 15}, {3, 10, 2, 294}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.heroX);
    auto rig = makeRig();
    rig->game.setUpWorld();
    rig->w.currentRoom = c.from;
    rig->w.rooms[c.from].props[kBombSlot].active = true;
    // Both rooms start with an active bomb, so clearing the wrong one, or both, would show.
    rig->w.rooms[c.to].props[kBombSlot].active = true;
    rig->w.hero.x = c.heroX;
    rig->game.checkRoomEdges();
    EXPECT_TRUE(rig->w.roomDone);
    EXPECT_EQ(rig->w.currentRoom, c.to);
    EXPECT_EQ(rig->w.hero.x, c.heroXAfter);
    EXPECT_FALSE(rig->w.rooms[c.to].props[kBombSlot].active);
    EXPECT_TRUE(rig->w.rooms[c.from].props[kBombSlot].active);
  }
}

}  // namespace
}  // namespace hux
