#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tests/support/machine.h"

namespace hux {
namespace {

using test::makeRig;

Prop prop(const char* file, std::int16_t x, std::int16_t y, std::int16_t xMax, std::int16_t yMax,
          std::int16_t xMin, std::int16_t yMin, std::int16_t dx, bool active) {
  return Prop{file, Real6::fromWhole(1), x, y, 1, 1, xMax, yMax, xMin, yMin, dx, 5, active};
}

TEST(SetUp, FillsTheTemplates) {
  auto rig = makeRig();
  rig->game.setUpWorld();
  const World& w = rig->w;
  EXPECT_EQ(w.hero, (Actor{"huxler3.hux", 1, 20, 150, 4, 2, 295, 150, 10, 10, 5, 30, 30, true}));
  EXPECT_EQ(w.mouse, (Actor{"mouse.hux", 1, 100, 150, 4, 2, 270, 150, 100, 100, 1, 3, 0, true}));
  EXPECT_EQ(w.bombCreature,
            (Actor{"huxbom.hux", 1, 100, 150, 4, 2, 270, 150, 100, 100, 1, 3, 0, true}));
  EXPECT_EQ(w.rabbit, (Actor{"rabbit.hux", 1, 270, 150, 5, 3, 270, 150, 50, 140, 2, 2, 5, true}));
  EXPECT_EQ(w.fallingObjectA, prop("hjk.hux", 160, 140, 160, 200, 150, 140, 2, true));
  EXPECT_EQ(w.train, prop("metro.hux", -320, 109, 320, 109, -320, 109, 20, false));
  EXPECT_EQ(w.fallingObjectB, prop("hjk.hux", 65, 140, 65, 200, 150, 140, 2, true));
  EXPECT_EQ(w.fallingObjectC, prop("hjk.hux", 240, 140, 240, 200, 240, 140, 2, true));
  EXPECT_EQ(w.pickupA, prop("brany.hux", 40, 50, 40, 50, 40, 50, 2, true));
  // Pickup B keeps the bounds it was given for the last room.
  EXPECT_EQ(w.pickupB, prop("brany.hux", 280, 50, 265, 50, 265, 50, 2, true));
}

// Creatures: M mouse, B bomb creature, R rabbit. Objects in slots 2..5: A, B, C falling objects,
// T train, a and b pickups. A dash is a slot set-up leaves alone; an exitX of -1 a way up it
// leaves alone.
struct RoomRow {
  const char* background;
  std::int16_t exitX;
  bool exitOpen;
  const char* creatures;
  const char* objects;
};
const RoomRow kRooms[kRoomCount] = {
    {"rw6.kyn", 40, false, "B--", "--Ta"}, {"rw0.kyn", -1, false, "MR-", "--T-"},
    {"rw9.kyn", -1, false, "R--", "--T-"}, {"rw4.kyn", -1, false, "MR-", "A-T-"},
    {"rw0.kyn", -1, false, "BR-", "--T-"}, {"rw5.kyn", -1, false, "MB-", "BCT-"},
    {"rw4.kyn", -1, false, "MR-", "A-T-"}, {"rw2.kyn", 280, false, "MB-", "--Tb"},
    {"rw5.kyn", -1, false, "BR-", "BCT-"}, {"rw4.kyn", -1, false, "MR-", "A-T-"},
    {"rw1.kyn", -1, false, "MB-", "--T-"}, {"rw5.kyn", -1, false, "MR-", "BCT-"},
    {"rw6.kyn", 40, false, "BR-", "--Ta"}, {"rw7.kyn", 265, false, "MR-", "--T-"},
    {"rw3.kyn", 265, true, "MRB", "--Tb"},
};

TEST(SetUp, WritesTheRoomsAndLeavesAloneWhatItDoesNotName) {
  auto rig = makeRig();
  World& w = rig->w;
  // Left-overs in every field set-up might touch.
  for (Room& r : w.rooms) {
    r.background = "old.kyn";
    r.exitX = 77;
    r.exitOpen = true;
    for (Actor& a : r.actors) a = Actor{"old.hux", 3, 33, 33};
    for (Prop& p : r.props) p = Prop{"old.hux", Real6::fromWhole(3), 33, 33};
  }
  const Actor leftActor = w.rooms[1].actors[1];
  const Prop leftProp = w.rooms[1].props[1];
  rig->game.setUpWorld();

  Prop pickupBInRoom8 = w.pickupB;
  pickupBInRoom8.xMax = pickupBInRoom8.xMin = 280;
  for (std::int16_t n = 1; n <= kRoomCount; ++n) {
    const RoomRow& row = kRooms[n - 1];
    const Room& r = w.rooms[n];
    SCOPED_TRACE(testing::Message() << "room " << n);
    EXPECT_EQ(r.background.view(), row.background);
    EXPECT_EQ(r.exitX, row.exitX < 0 ? 77 : row.exitX);
    EXPECT_EQ(r.exitOpen, row.exitX < 0 ? true : row.exitOpen);
    for (std::int16_t slot = 1; slot <= 3; ++slot) {
      switch (row.creatures[slot - 1]) {
        case 'M':
          EXPECT_EQ(r.actors[slot], w.mouse);
          break;
        case 'B':
          EXPECT_EQ(r.actors[slot], w.bombCreature);
          break;
        case 'R':
          EXPECT_EQ(r.actors[slot], w.rabbit);
          break;
        default:
          EXPECT_EQ(r.actors[slot], leftActor) << "slot " << slot;
      }
    }
    EXPECT_EQ(r.props[kBombSlot], leftProp);
    for (std::int16_t slot = 2; slot <= 5; ++slot) {
      switch (row.objects[slot - 2]) {
        case 'A':
          EXPECT_EQ(r.props[slot], w.fallingObjectA);
          break;
        case 'B':
          EXPECT_EQ(r.props[slot], w.fallingObjectB);
          break;
        case 'C':
          EXPECT_EQ(r.props[slot], w.fallingObjectC);
          break;
        case 'T':
          EXPECT_EQ(r.props[slot], w.train);
          break;
        case 'a':
          EXPECT_EQ(r.props[slot], w.pickupA);
          break;
        case 'b':
          EXPECT_EQ(r.props[slot], n == 8 ? pickupBInRoom8 : w.pickupB);
          break;
        default:
          EXPECT_EQ(r.props[slot], leftProp) << "slot " << slot;
      }
    }
  }
  // The last room's pickup is drawn at 280 beside its way up at 265.
  EXPECT_EQ(w.rooms[15].props[kPickupSlot].x, 280);
  EXPECT_EQ(w.rooms[15].props[kPickupSlot].xMin, 265);
}

TEST(SetUp, FromAFreshWorldLeavesTheUnnamedPartsZero) {
  auto rig = makeRig();
  World& w = rig->w;
  EXPECT_EQ(w, World{});
  rig->game.setUpWorld();
  EXPECT_EQ(w.rooms[2].exitX, 0);
  EXPECT_FALSE(w.rooms[2].exitOpen);
  EXPECT_EQ(w.rooms[3].actors[2], Actor{});
  EXPECT_EQ(w.rooms[1].props[kBombSlot], Prop{});
  EXPECT_EQ(w.currentRoom, 0);  // the caller makes it 1
  EXPECT_FALSE(w.crawling);
}

TEST(SetUp, ANewGameRestoresWhatSetUpWritesAndKeepsTheRest) {
  auto rig = makeRig();
  World& w = rig->w;
  Game& game = rig->game;
  game.setUpWorld();
  w.currentRoom = 1;
  const World fresh = w;

  // A game: creatures killed and moved, a pickup taken, a bomb left running in room 1, a train
  // left mid-run, crawl mode on, the hero hurt.
  w.rooms[2].actors[1].active = false;
  w.rooms[2].actors[1].lives = -9;
  w.rooms[2].actors[1].x = 188;
  w.rooms[15].actors[3].active = false;
  w.rooms[1].props[kPickupSlot].active = false;
  w.rooms[4].props[kTrainSlot].active = true;
  w.rooms[4].props[kTrainSlot].x = 100;
  w.rooms[4].props[kTrainSlot].dx = -20;
  rig->type(keys::insert);
  rig->frame();
  rig->type(keys::end);
  rig->frame();
  w.hero.frame = 7;
  w.hero.lives = -1;
  const Prop bomb = w.rooms[1].props[kBombSlot];
  ASSERT_TRUE(bomb.active);

  game.setUpWorld();
  EXPECT_EQ(w.rooms[2], fresh.rooms[2]);
  EXPECT_EQ(w.rooms[4], fresh.rooms[4]);
  EXPECT_EQ(w.rooms[15], fresh.rooms[15]);
  EXPECT_TRUE(w.rooms[1].props[kPickupSlot].active);
  EXPECT_EQ(w.rooms[1].props[kBombSlot], bomb);  // the bomb slot is never written
  EXPECT_TRUE(w.crawling);
  EXPECT_EQ(w.slowdown, 9);
  EXPECT_EQ(w.hero, fresh.hero);

  // The new game starts in crawl mode with frame 1: a crawl of one pixel that keeps it.
  rig->type(keys::right);
  game.handleKey();
  EXPECT_EQ(w.hero.x, 21);
  EXPECT_EQ(w.hero.frame, 1);
}

}  // namespace
}  // namespace hux

namespace hux {
namespace {

// The list of data files is the game's: every file set-up, the hero's throw and the program
// name is on it, of its kind, and nothing else is.
TEST(SetUp, NamesExactlyTheListedDataFiles) {
  auto rig = test::makeRig();
  Room& room = rig->emptyRoom();
  rig->type(keys::insert);
  rig->frame();
  std::set<std::string> named = {kTitlePicture, kStoryPicture, kKeysPicture, kQuitPicture,
                                 kWinPicture,   kPaletteFile,  kLivesIcon};
  named.insert(rig->w.hero.spriteFile.str());
  named.insert(room.props[kBombSlot].spriteFile.str());
  rig->game.setUpWorld();
  for (const Room& r : rig->w.rooms) {
    named.insert(r.background.str());
    for (const Actor& a : r.actors) {
      if (a.active) named.insert(a.spriteFile.str());
    }
    for (const Prop& p : r.props) {
      if (!p.spriteFile.str().empty()) named.insert(p.spriteFile.str());
    }
  }
  std::set<std::string> listed;
  for (const DataFile& f : kDataFiles) {
    std::string name = f.name;
    listed.insert(name);
    EXPECT_EQ(f.kind == DataKind::picture, name.ends_with(".kyn")) << name;
    EXPECT_EQ(f.highestFrame > 0, f.kind == DataKind::spriteSet) << name;
  }
  EXPECT_EQ(named, listed);
  EXPECT_EQ(listed.size(), kDataFileCount);
}

}  // namespace
}  // namespace hux
