// The planner's search on single rooms: every room of a new game can be crossed without losing
// a life, a plan replays exactly, and a room that must cost lives still gets a way out.

#include <gtest/gtest.h>

#include <memory>

#include "tools/huxplan/search.h"
#include "tools/huxplan/sim.h"

namespace hux::plan {
namespace {

// A new game's world with the hero just come into room `n` from the left.
std::unique_ptr<World> enteredRoom(std::int16_t n) {
  auto sim = std::make_unique<Sim>();
  sim->game().setUpWorld();
  auto w = std::make_unique<World>(sim->world());
  w->currentRoom = n;
  if (n > 1) w->hero.x = 15;
  return w;
}

class EveryRoom : public ::testing::TestWithParam<int> {};

TEST_P(EveryRoom, IsCrossedWithoutLosingALifeByAPlanThatReplaysExactly) {
  const auto n = static_cast<std::int16_t>(GetParam());
  auto root = enteredRoom(n);
  RoomPlan plan = planRoom(*root, {});
  ASSERT_FALSE(plan.actions.empty());
  ASSERT_EQ(plan.actions.size(), plan.expected.size());
  EXPECT_GE(plan.livesGained, 0);
  const Expected& last = plan.expected.back();
  if (n == kRoomCount) {
    EXPECT_TRUE(last.gameWon);
    EXPECT_EQ(last.y, 10);
  } else {
    EXPECT_EQ(last.currentRoom, n + 1);
    EXPECT_EQ(last.x, 15);
  }
  auto sim = std::make_unique<Sim>();
  sim->world() = *root;
  for (std::size_t i = 0; i < plan.actions.size(); ++i) {
    sim->step(plan.actions[i]);
    ASSERT_EQ(expectedOf(sim->world()), plan.expected[i]) << "frame " << i + 1;
  }
}

INSTANTIATE_TEST_SUITE_P(Rooms, EveryRoom, ::testing::Range(1, kRoomCount + 1));

// Room 3 emptied but for `mice` mice that stand still on one spot in front of the edge and
// outlive any blast, with the hero at x 245 on `lives` lives.
auto blockedRoom(int mice, std::int16_t lives) {
  auto root = enteredRoom(3);
  Room& r = root->rooms[3];
  r = Room{};
  Actor mouse = root->mouse;
  mouse.x = mouse.xMin = mouse.xMax = 280;
  mouse.dx = 0;
  mouse.lives = 100;
  for (std::int16_t slot = 1; slot <= mice; ++slot) r.actors[slot] = mouse;
  root->hero.x = 245;
  root->hero.lives = lives;
  return root;
}

TEST(Search, TakesTheWayOutWithTheFewestLivesLostWhenNoneIsFree) {
  // The hero passes one such mouse in two frames of contact, two lives.
  auto root = blockedRoom(1, 3);
  RoomPlan plan = planRoom(*root, {.beamWidth = 50, .maxFrames = 60});
  ASSERT_FALSE(plan.actions.empty());
  EXPECT_EQ(plan.expected.back().currentRoom, 4);
  EXPECT_EQ(plan.livesGained, -2);
  EXPECT_GE(plan.expected.back().lives, 0);
}

TEST(Search, FindsNothingWhenEveryWayOutKills) {
  // Two such mice on one spot take two lives in a frame, and the hero has one.
  auto root = blockedRoom(2, 1);
  RoomPlan plan = planRoom(*root, {.beamWidth = 50, .maxFrames = 60});
  EXPECT_TRUE(plan.actions.empty());
  EXPECT_GT(plan.framesTried, 0);
}

}  // namespace
}  // namespace hux::plan
