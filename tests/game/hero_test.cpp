/*
 * Types keys into the BIOS buffer of a headless PC, lets the game take them, and compares the
 * hero, the bomb and the room with fixed expected values. Typing comes first, because handleKey
 * does not wait for a key that is not there. The key tests call readKey or handleKey directly,
 * while the bomb test runs whole frames, since the bomb's life depends on motion and collisions
 * together. A fresh rig for each case keeps one case's world out of the next.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "tests/support/machine.h"

namespace hux {
namespace {

using test::makeRig;
using test::Rig;

// Each key of the game and the capital letter that gives the same code.
struct GameKey {
  PcKey key;
  char capital;
  // Value expected in lastKey by either route: Up has scan code 72 and 'H' is ASCII 72, so the
  // game cannot tell them apart.
  std::uint8_t code;
};
constexpr GameKey kUp{keys::up, 'H', 72};
constexpr GameKey kDown{keys::down, 'P', 80};
constexpr GameKey kLeft{keys::left, 'K', 75};
constexpr GameKey kRight{keys::right, 'M', 77};
constexpr GameKey kEnd{keys::end, 'O', 79};
constexpr GameKey kInsert{keys::insert, 'R', 82};

TEST(ReadKey, TakesTheCharacterOrElseTheScanCode) {
  const std::vector<std::pair<GameKey, bool>> typed = {
      {kUp, false},  {kDown, false},   {kLeft, false}, {kRight, false},
      {kEnd, false}, {kInsert, false}, {kUp, true},    {kDown, true},
      {kLeft, true}, {kRight, true},   {kEnd, true},   {kInsert, true}};
  // All 14 keys are typed before the first read, so the reads also show that the buffer keeps
  // their order. A PC BIOS buffer holds 15 keys, which leaves room for just one more.
  auto rig = makeRig();
  for (const auto& [k, capital] : typed) {
    rig->type(capital ? keys::letter(k.capital) : k.key, capital);
  }
  // Without Shift the letter arrives as 109, not as the 77 that 'M' shares with Right, so lower
  // case must not be folded into a game key.
  rig->type(keys::letter('m'));
  rig->type(keys::f1);
  for (const auto& [k, capital] : typed) {
    rig->game.readKey();
    EXPECT_EQ(rig->w.lastKey, k.code) << (capital ? k.capital : ' ');
  }
  rig->game.readKey();
  EXPECT_EQ(rig->w.lastKey, 'm');
  rig->game.readKey();
  EXPECT_EQ(rig->w.lastKey, 59);  // F1 has no character
}

// The hero in room 1 (way up at 40) or room 2 (none), as set-up leaves him unless changed.
struct KeyCase {
  const char* name;
  GameKey key;
  std::int16_t room;
  std::int16_t x, y, dx, frame;
  bool crawling;
  // Expected afterwards.
  std::int16_t xAfter, yAfter, dxAfter, dyAfter, frameAfter;
};

// Frames 1 and 2 are the walk to the right, 3 and 4 the walk to the left. Turning left from frame
// 1 gives 2, not 3, because the cycle changes half only at the end of the current one. A sideways
// key above the floor line is refused and leaves x and dx alone, yet the frame still advances.
// Crawling moves by 1 instead of 10 and holds its frame, and End sets the frame outright: 5 going
// down, then 1 or 3 by the sign of dx.
const std::vector<KeyCase> kKeyCases = {
    // name                       key     room x    y    dx   frm crawl  x    y    dx   dy  frm
    {"climbs 9 right of the way up", kUp, 1, 49, 150, 30, 1, false, 49, 140, 30, -10, 2},
    {"climbs 9 left of the way up", kUp, 1, 31, 150, 30, 1, false, 31, 140, 30, -10, 2},
    {"no climb 10 right of it", kUp, 1, 50, 150, 30, 1, false, 50, 150, 30, 30, 2},
    {"no climb 10 left of it", kUp, 1, 30, 150, 30, 1, false, 30, 150, 30, 30, 2},
    {"no way up at exitX 0", kUp, 2, 10, 150, -10, 3, false, 10, 150, -10, 30, 4},
    {"top of the climb holds", kUp, 1, 40, 10, 30, 1, false, 40, 10, 30, -10, 2},
    {"down on the floor line", kDown, 2, 100, 150, 30, 2, false, 100, 150, 30, 10, 1},
    {"down anywhere", kDown, 2, 200, 100, -10, 4, false, 200, 110, -10, 10, 3},
    {"right", kRight, 2, 100, 150, 30, 1, false, 110, 150, 10, 30, 2},
    {"right clamps at xMax", kRight, 2, 290, 150, 30, 2, false, 295, 150, 10, 30, 1},
    {"left turns from frame 1", kLeft, 2, 100, 150, 30, 1, false, 90, 150, -10, 30, 2},
    {"left clamps at xMin", kLeft, 2, 15, 150, -10, 3, false, 10, 150, -10, 30, 4},
    {"right above the floor", kRight, 1, 40, 100, -10, 3, false, 40, 100, -10, 30, 4},
    {"left above the floor", kLeft, 1, 40, 100, 30, 1, false, 40, 100, 30, 30, 2},
    {"crawl right", kRight, 2, 100, 150, 30, 5, true, 101, 150, 1, 30, 5},
    {"crawl left", kLeft, 2, 100, 150, 30, 5, true, 99, 150, -1, 30, 5},
    {"hurt while crawling", kRight, 2, 100, 150, 1, 8, true, 101, 150, 1, 30, 8},
    {"crawl on", kEnd, 2, 100, 150, 30, 2, false, 100, 150, 30, 30, 5},
    {"crawl off, facing right", kEnd, 2, 100, 150, 1, 5, true, 100, 150, 1, 30, 1},
    {"crawl off, facing left", kEnd, 2, 100, 150, -1, 5, true, 100, 150, -1, 30, 3},
};

// Set-up has to come first, since it would overwrite the values of the case. The hero's dy is not
// set here, so it starts as set-up leaves it.
void applyCase(Rig& rig, const KeyCase& c) {
  rig.game.setUpWorld();
  rig.w.currentRoom = c.room;
  Actor& hero = rig.w.hero;
  hero.x = c.x;
  hero.y = c.y;
  hero.dx = c.dx;
  hero.frame = c.frame;
  rig.w.crawling = c.crawling;
  // Goes together with crawling: the walking step of 10 and the crawling step of 1 differ by just
  // this 9.
  rig.w.slowdown = c.crawling ? 9 : 0;
}

TEST(HandleKey, ActsOnTheKeyThenAdvancesTheWalkFrame) {
  for (const KeyCase& c : kKeyCases) {
    for (bool capital : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.name << (capital ? " (capital)" : ""));
      auto rig = makeRig();
      applyCase(*rig, c);
      rig->type(capital ? keys::letter(c.key.capital) : c.key.key, capital);
      rig->game.handleKey();
      const Actor& hero = rig->w.hero;
      EXPECT_EQ(hero.x, c.xAfter);
      EXPECT_EQ(hero.y, c.yAfter);
      EXPECT_EQ(hero.dx, c.dxAfter);
      EXPECT_EQ(hero.dy, c.dyAfter);
      EXPECT_EQ(hero.frame, c.frameAfter);
      // No case may end the room, not even Up at the top of the climb, because room 1 is not the
      // last one.
      EXPECT_FALSE(rig->w.roomDone);
      // The key must have been taken out of the buffer, or the next frame would act on it again.
      EXPECT_FALSE(rig->runtime.keyWaiting());
    }
  }
}

TEST(HandleKey, WithNoKeyWaitingChangesNothing) {
  auto rig = makeRig();
  rig->game.setUpWorld();
  rig->w.currentRoom = 1;
  // A copy of the whole world, so that a change to any compared field shows, not only one to the
  // hero.
  const World before = rig->w;
  const EmuTime t = rig->pc.now();
  rig->game.handleKey();
  EXPECT_EQ(rig->w, before);
  EXPECT_LT(rig->pc.now() - t, 20 * kNsPerMs);  // it did not wait for a key
}

TEST(HandleKey, OtherKeysOnlyAdvanceTheWalkFrameAndDx30KeepsTheRightHalf) {
  auto rig = makeRig();
  rig->game.setUpWorld();
  rig->w.currentRoom = 2;
  std::vector<std::int16_t> frames;
  // In room 2 Up finds no way up, and Down is already on the floor line at 150, so both act like
  // the keys without a meaning. Five advances from frame 1 with a positive dx give 2, 1, 2, 1, 2.
  for (PcKey k : {keys::letter('m'), keys::up, keys::down, keys::space, keys::letter('h')}) {
    rig->type(k);
    rig->game.handleKey();
    frames.push_back(rig->w.hero.frame);
  }
  EXPECT_EQ(frames, (std::vector<std::int16_t>{2, 1, 2, 1, 2}));
  EXPECT_EQ(rig->w.hero.x, 20);
  EXPECT_EQ(rig->w.hero.y, 150);
}

TEST(HandleKey, TakesOneKeyAFrameAndKeepsTheRestInOrder) {
  auto rig = makeRig();
  rig->game.setUpWorld();
  rig->w.currentRoom = 2;
  rig->type(keys::right);
  rig->type(keys::right);
  rig->type(keys::left);
  std::vector<std::int16_t> xs;
  // One call more than there are keys: from x 20 the hero goes to 30, 40 and back to 30, and the
  // fourth call finds the buffer empty and leaves him there.
  for (int i = 0; i < 4; ++i) {
    rig->game.handleKey();
    xs.push_back(rig->w.hero.x);
  }
  EXPECT_EQ(xs, (std::vector<std::int16_t>{30, 40, 30, 30}));
}

TEST(HandleKey, FourteenClimbsReachTheTopAndWinOnlyInTheLastRoom) {
  for (std::int16_t room : {std::int16_t{14}, std::int16_t{15}}) {
    SCOPED_TRACE(room);
    auto rig = makeRig();
    rig->game.setUpWorld();
    rig->w.currentRoom = room;
    rig->w.hero.x = 265;
    // Press 14 brings y to 150 - 140 = 10, the top. Press 15 checks that y stays at 10 and that
    // the flags, once set, remain set.
    for (int press = 1; press <= 15; ++press) {
      rig->type(keys::up);
      rig->game.handleKey();
      EXPECT_EQ(rig->w.hero.y, std::max(10, 150 - 10 * press));
      const bool won = room == 15 && press >= 14;
      EXPECT_EQ(rig->w.roomDone, won) << press;
      EXPECT_EQ(rig->w.gameWon, won) << press;
    }
  }
}

TEST(HandleKey, InsertThrowsOneBombAboveTheHero) {
  auto rig = makeRig();
  Room& room = rig->emptyRoom();
  rig->w.hero.x = 100;
  rig->type(keys::insert);
  rig->game.handleKey();
  // A copy, not a reference: it keeps the first throw's values to compare with after the second
  // Insert. The bomb takes the hero's x and starts 15 above his y of 150.
  Prop bomb = room.props[kBombSlot];
  EXPECT_EQ(bomb, (Prop{"huxb.hux", Real6::fromWhole(1), 100, 135, 8, 1, 0, 0, 0, 0, 0, 0, true}));
  EXPECT_EQ(rig->w.hero.frame, 2);

  // A second Insert while it is active changes nothing but the walk frame.
  room.props[kBombSlot].frame = Real6::fromWhole(4);
  // Moving the hero and the bomb's frame makes a second throw visible, as it would put the bomb at
  // x 200 and back in frame 1.
  rig->w.hero.x = 200;
  rig->type(keys::insert);
  rig->game.handleKey();
  bomb.frame = Real6::fromWhole(4);
  EXPECT_EQ(room.props[kBombSlot], bomb);
  EXPECT_EQ(rig->w.hero.frame, 1);
}

// Frames of motion and collisions after a throw in frame 1: the bomb lives 28 frames, shows
// its eight drawn frames for 1, 5, 3, 5, 3, 5, 3 and 3 of them, blasts in the 28th and is gone
// in the 29th. A hero who stays where he threw it loses a life at the blast; one who has walked
// three steps away does not.
TEST(Bomb, LivesTwentyEightFramesAndBlastsInTheLast) {
  for (int stepsAway : {0, 3}) {
    SCOPED_TRACE(stepsAway);
    auto rig = makeRig();
    Room& room = rig->emptyRoom();
    rig->w.hero.x = 100;
    std::vector<std::pair<std::int32_t, int>> runs;  // drawn frame, frames shown
    for (int frame = 1; frame <= 29; ++frame) {
      if (frame == 1) rig->type(keys::insert);
      // The steps fall in frames 2 to 4 and take the hero from x 100 to 130, long before the blast
      // in frame 28.
      if (frame > 1 && frame <= 1 + stepsAway) rig->type(keys::right);
      rig->frame();
      const Prop& bomb = room.props[kBombSlot];
      if (frame <= 28) {
        ASSERT_TRUE(bomb.active) << frame;
        // The throw and the first quarter step fall in the same frame, so frame 1 already shows
        // 1.25 and frame 28 reaches 8.
        EXPECT_EQ(bomb.frame.toDouble(), 1 + frame / 4.0);
        // Rounding half to even makes the runs uneven: 1.5 and 2.5 both go to 2, which gives it
        // the five values 1.5 to 2.5, while 3 gets only 2.75, 3 and 3.25.
        std::int32_t drawn = bomb.frame.rounded();
        if (runs.empty() || runs.back().first != drawn) runs.push_back({drawn, 0});
        ++runs.back().second;
      } else {
        EXPECT_FALSE(bomb.active);
        EXPECT_EQ(bomb.frame, Real6::fromWhole(1));
      }
      const int lives = stepsAway == 0 && frame >= 28 ? 4 : 5;
      EXPECT_EQ(rig->w.hero.lives, lives) << frame;
    }
    EXPECT_EQ(runs, (std::vector<std::pair<std::int32_t, int>>{
                        {1, 1}, {2, 5}, {3, 3}, {4, 5}, {5, 3}, {6, 5}, {7, 3}, {8, 3}}));
    // The blast leaves the hero in frame 7. Otherwise four keys, Insert and three steps, take the
    // walk frame 1, 2, 1, 2, 1.
    EXPECT_EQ(rig->w.hero.frame, stepsAway == 0 ? 7 : 1);

    // An inactive bomb's frame goes on cycling unseen; Insert can throw again.
    rig->frame();
    EXPECT_EQ(room.props[kBombSlot].frame.toDouble(), 1.25);
    rig->type(keys::insert);
    rig->frame();
    EXPECT_TRUE(room.props[kBombSlot].active);
    // The throw puts the frame back to 1 before the quarter is added; carrying on from 1.25 would
    // give 1.5.
    EXPECT_EQ(room.props[kBombSlot].frame.toDouble(), 1.25);
  }
}

}  // namespace
}  // namespace hux
