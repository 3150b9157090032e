/*
 * Runs the motion half of a frame on rooms holding just a few creatures or props copied from the
 * world's templates, and checks where they are after known numbers of frames. No keys are typed,
 * so the hero plays no part. A step that would pass a bound is cut to it and raises a flag, and
 * the mover then turns, restarts or stops and clears the flag. Landing exactly on a bound is not
 * yet a stop, which is why turns come one frame later than a plain division suggests.
 */
#include <gtest/gtest.h>

#include <vector>

#include "tests/support/machine.h"

namespace hux {
namespace {

using test::makeRig;

// Flags are cleared by the code that reads them, in the frame they are set.
void expectFlagsClear(const World& w) {
  // The steps themselves set flags but do not clear them, so one left over here would make
  // something turn in a later frame without having met a bound.
  EXPECT_EQ(w.clampFlags, (std::array<bool, 4>{}));
  EXPECT_FALSE(w.fallClamped);
}

TEST(MoveCreatures, AMousePatrolsAndTurnsOnEachBound) {
  auto rig = makeRig();
  Room& room = rig->emptyRoom();
  room.actors[1] = rig->w.mouse;
  room.actors[3] = rig->w.mouse;
  room.actors[3].active = false;  // a dead mouse walks on all the same
  struct Seen {
    int frame;
    std::int16_t x, dx;
  };
  // Only the frames around the turns are listed. From 100 in steps of 3 the mouse is at 268 in
  // frame 56; 271 would pass 270, so frame 57 cuts it to 270 and turns dx. The way back is 56
  // steps to 102, then a cut to 100 in frame 114.
  const std::vector<Seen> expected = {{1, 103, 3},    {56, 268, 3},  {57, 270, -3}, {58, 267, -3},
                                      {113, 102, -3}, {114, 100, 3}, {115, 103, 3}};
  std::size_t next = 0;
  for (int frame = 1; frame <= 115; ++frame) {
    rig->game.updateMotion();
    expectFlagsClear(rig->w);
    const Actor& m = room.actors[1];
    if (next < expected.size() && expected[next].frame == frame) {
      EXPECT_EQ(m.x, expected[next].x) << frame;
      EXPECT_EQ(m.dx, expected[next].dx) << frame;
      ++next;
    }
    EXPECT_EQ(m.y, 150);
    EXPECT_EQ(room.actors[3].x, m.x);
    EXPECT_EQ(room.actors[3].frame, m.frame);
    // The empty slot between them stays at 0,0, its frame 1.
    EXPECT_EQ(room.actors[2], (Actor{"", 1}));
  }
  EXPECT_FALSE(room.actors[3].active);
}

TEST(MoveCreatures, ACreatureShowsItsOtherHalfInTheFrameItTurns) {
  auto rig = makeRig();
  Room& room = rig->emptyRoom();
  room.actors[2] = rig->w.mouse;
  room.actors[2].x = 268;
  room.actors[2].frame = 2;
  rig->game.moveCreatures();
  EXPECT_EQ(room.actors[2].x, 270);
  EXPECT_EQ(room.actors[2].dx, -3);
  // The turn comes before the frame advance: from frame 2 the new dx of -3 leads into the left
  // half at 3, where the old dx would have gone back to 1.
  EXPECT_EQ(room.actors[2].frame, 3);
  rig->game.moveCreatures();
  EXPECT_EQ(room.actors[2].x, 267);
  EXPECT_EQ(room.actors[2].frame, 4);
  EXPECT_EQ(rig->w.slotIndex, 3);  // the shared counter keeps its last value
}

TEST(MoveCreatures, TheRabbitHopsWhileItWalks) {
  auto rig = makeRig();
  Room& room = rig->emptyRoom();
  room.actors[1] = rig->w.rabbit;
  std::vector<std::int16_t> heights, xs;
  for (int frame = 1; frame <= 8; ++frame) {
    rig->game.updateMotion();
    heights.push_back(room.actors[1].y);
    xs.push_back(room.actors[1].x);
    if (frame == 1) {
      EXPECT_EQ(room.actors[1].dy, -5);
    }
  }
  // Each bound shows twice, because the step that would pass it only turns dy: after 140 comes
  // 135, cut to 140, and then 145. One hop therefore takes six frames.
  EXPECT_EQ(heights, (std::vector<std::int16_t>{150, 145, 140, 140, 145, 150, 150, 145}));
  // It starts on its xMax and a step toward it is a stop, so it turns at once.
  EXPECT_EQ(xs, (std::vector<std::int16_t>{270, 268, 266, 264, 262, 260, 258, 256}));
}

TEST(MoveFallingObjects, DropToTheBottomAndStartAgainAtOneHundred) {
  auto rig = makeRig();
  Room& room = rig->emptyRoom();
  room.props[2] = rig->w.fallingObjectA;
  room.props[3] = rig->w.fallingObjectC;
  // Starts the second object out of step with the first. Both report through the single
  // fallClamped, so a restart of one must not restart the other.
  room.props[3].y = 195;
  std::vector<std::int16_t> a, c;
  for (int frame = 1; frame <= 55; ++frame) {
    rig->game.updateMotion();
    expectFlagsClear(rig->w);
    a.push_back(room.props[2].y);
    c.push_back(room.props[3].y);
  }
  // 145 .. 200 in the first drop, then every 21 frames 100 .. 200.
  for (int i = 0; i < 12; ++i) EXPECT_EQ(a[i], 145 + 5 * i);
  // The fall from 100 to 200 has 21 positions, both ends included, and the next step, 205, starts
  // it again.
  for (int i = 12; i < 55; ++i) EXPECT_EQ(a[i], 100 + 5 * ((i - 12) % 21)) << i;
  EXPECT_EQ(c[0], 200);
  EXPECT_EQ(c[1], 100);
  EXPECT_EQ(c[2], 105);
  EXPECT_EQ(room.props[2].x, 160);
  EXPECT_EQ(room.props[2].dy, 5);
  EXPECT_EQ(rig->w.slotIndex, 3);
}

TEST(MoveTrain, RunsThirtyTwoFramesThenStopsAndTurns) {
  auto rig = makeRig();
  Room& room = rig->emptyRoom();
  Prop& train = room.props[kTrainSlot];
  train = rig->w.train;

  // Stopped, it stays where it is.
  for (int i = 0; i < 5; ++i) rig->game.updateMotion();
  EXPECT_EQ(train.x, -320);
  EXPECT_EQ(train.dx, 20);

  train.active = true;
  // 32 steps of 20 cover the 640 from -320 to 320. Frame 33 would pass the bound, so it moves
  // nothing and only stops the train and reverses dx.
  for (int frame = 1; frame <= 33; ++frame) {
    rig->game.updateMotion();
    expectFlagsClear(rig->w);
    if (frame <= 32) {
      ASSERT_TRUE(train.active) << frame;
      EXPECT_EQ(train.x, -320 + 20 * frame);
    }
  }
  EXPECT_FALSE(train.active);
  EXPECT_EQ(train.x, 320);
  EXPECT_EQ(train.dx, -20);
  EXPECT_EQ(train.y, 109);

  for (int i = 0; i < 5; ++i) rig->game.updateMotion();
  EXPECT_EQ(train.x, 320);
  EXPECT_EQ(train.dx, -20);

  // The next run goes the other way.
  train.active = true;
  for (int frame = 1; frame <= 33; ++frame) rig->game.updateMotion();
  EXPECT_FALSE(train.active);
  EXPECT_EQ(train.x, -320);
  EXPECT_EQ(train.dx, 20);
}

TEST(UpdateMotion, MovesOnlyTheCurrentRoom) {
  auto rig = makeRig();
  rig->game.setUpWorld();
  rig->w.currentRoom = 7;
  rig->w.rooms[7].props[kTrainSlot].active = true;
  for (int i = 0; i < 10; ++i) rig->game.updateMotion();
  // Copied before the other room runs, as the comparison below needs the state at the moment of
  // leaving.
  const Room room7 = rig->w.rooms[7];

  rig->w.currentRoom = 8;
  for (int i = 0; i < 10; ++i) rig->game.updateMotion();
  EXPECT_EQ(rig->w.rooms[7], room7);
  // Ten steps of 20 from -320.
  EXPECT_EQ(room7.props[kTrainSlot].x, -120);

  // Back in room 7 the train carries on from where it was.
  rig->w.currentRoom = 7;
  rig->game.updateMotion();
  EXPECT_EQ(rig->w.rooms[7].props[kTrainSlot].x, -100);
  EXPECT_EQ(rig->w.rooms[7].actors[1].x, room7.actors[1].x + 3);
}

}  // namespace
}  // namespace hux
