#include <gtest/gtest.h>

#include <vector>

#include "tests/support/machine.h"

namespace hux {
namespace {

using test::makeRig;

struct StepCase {
  std::int16_t value, high, low, step;
  std::int16_t result;
  bool stops;
};

// The cases of the bounded step shared by all four steps.
const std::vector<StepCase> kStepCases = {
    {268, 270, 100, 3, 270, true},    // passing high is a stop
    {267, 270, 100, 3, 270, false},   // landing on it is not
    {103, 270, 100, -3, 100, false},  // nor on low
    {102, 270, 100, -3, 100, true},
    {150, 150, 140, 5, 150, true},  // outward from the bound itself
    {90, 150, 100, 3, 93, false},   // a positive step is not lifted to low
    {90, 150, 100, 0, 100, true},   // a zero step goes toward low
    {120, 150, 100, 0, 120, false},
    {160, 150, 100, -3, 157, false},  // a leftward step does not look at high
    {195, 200, 140, 5, 200, false},
    {200, 200, 140, 5, 200, true},
    {-32768, 0, -32768, -1, 32767, false},  // 16-bit wrap-around, untested as in the game
};

TEST(Primitives, BoundedStepsClampAndReportThroughTheirOwnFlag) {
  for (const StepCase& c : kStepCases) {
    SCOPED_TRACE(testing::Message() << c.value << " " << c.high << " " << c.low << " " << c.step);
    EXPECT_EQ(Game::clampStep(c.value, c.high, c.low, c.step), c.result);

    for (std::int16_t slot = 1; slot <= 3; ++slot) {
      auto rig = makeRig();
      rig->w.slotIndex = slot;
      EXPECT_EQ(rig->game.creatureStep(c.value, c.high, c.low, c.step), c.result);
      std::array<bool, 4> flags{};
      flags[static_cast<std::size_t>(slot)] = c.stops;
      EXPECT_EQ(rig->w.clampFlags, flags);
      EXPECT_FALSE(rig->w.fallClamped);
    }

    auto rig = makeRig();
    EXPECT_EQ(rig->game.fallStep(c.value, c.high, c.low, c.step), c.result);
    EXPECT_EQ(rig->w.fallClamped, c.stops);
    EXPECT_EQ(rig->w.clampFlags, (std::array<bool, 4>{}));
  }
}

TEST(Primitives, NoStepEverClearsAFlag) {
  auto rig = makeRig();
  rig->w.slotIndex = 2;
  rig->w.clampFlags = {true, true, true, true};
  rig->w.fallClamped = true;
  rig->game.creatureStep(120, 150, 100, 3);
  rig->game.fallStep(120, 150, 100, 3);
  EXPECT_EQ(rig->w.clampFlags, (std::array<bool, 4>{true, true, true, true}));
  EXPECT_TRUE(rig->w.fallClamped);
}

TEST(Primitives, TrainStepRunsOnlyWhileTheTrainIsActiveAndStopsItAtTheBound) {
  struct Case {
    std::int16_t value, step;
    bool active;
    std::int16_t result;
    bool stops;
  };
  const std::vector<Case> cases = {
      {300, 20, true, 320, false},   {320, 20, true, 320, true},   {-300, -20, true, -320, false},
      {-320, -20, true, -320, true}, {320, 20, false, 320, false}, {0, 20, false, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " " << c.step << " " << c.active);
    auto rig = makeRig();
    rig->w.currentRoom = 7;
    Prop& train = rig->w.rooms[7].props[kTrainSlot];
    train.active = c.active;
    train.x = 55;
    EXPECT_EQ(rig->game.trainStep(c.value, 320, -320, c.step), c.result);
    EXPECT_EQ(rig->w.clampFlags[0], c.stops);
    EXPECT_EQ(train.active, c.active && !c.stops);
    EXPECT_EQ(train.x, 55);  // the step returns the value; it never writes the position
    // Only the current room's train is looked at.
    EXPECT_FALSE(rig->w.rooms[6].props[kTrainSlot].active);
  }
}

TEST(Primitives, CycleFrameTestsOnlyTheEndOfTheCurrentHalf) {
  struct Case {
    std::int16_t frame, step, next;
  };
  // frameMax 4, frameSplit 2.
  const std::vector<Case> cases = {
      {2, 10, 1}, {1, 10, 2},  {1, -10, 2}, {2, -10, 3}, {4, -10, 3}, {3, 0, 4},  {5, 1, 1},
      {5, -1, 3}, {8, -10, 3}, {3, 10, 1},  {4, 30, 1},  {6, 1, 1},   {6, -1, 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Game::cycleFrame(c.frame, 4, 2, c.step), c.next)
        << "frame " << c.frame << " step " << c.step;
  }
  // An empty slot, all zero, goes to frame 1 and stays there.
  EXPECT_EQ(Game::cycleFrame(0, 0, 0, 0), 1);
  EXPECT_EQ(Game::cycleFrame(1, 0, 0, 0), 1);
}

TEST(Primitives, AdvancePropFrameClimbsByQuartersAndWrapsPastFrameMax) {
  auto at = [](std::int32_t whole, int quarters) {
    Real6 r = Real6::fromWhole(whole);
    for (int i = 0; i < quarters; ++i) r = r.plusQuarter();
    return r;
  };
  struct Case {
    Real6 frame;
    std::int16_t frameMax, frameFirst;
    Real6 next;
  };
  const std::vector<Case> cases = {
      {at(1, 0), 8, 1, at(1, 1)}, {at(7, 3), 8, 1, at(8, 0)},
      {at(8, 0), 8, 1, at(1, 0)},  // straight back to frameFirst, not frameFirst + 0.25
      {at(1, 0), 1, 1, at(1, 0)}, {at(0, 0), 0, 0, at(0, 0)},  // a bomb slot never used stays at 0
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Game::advancePropFrame(c.frame, c.frameMax, c.frameFirst), c.next)
        << c.frame.toDouble();
  }
}

}  // namespace
}  // namespace hux
