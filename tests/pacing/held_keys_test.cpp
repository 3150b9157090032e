// Keys held down as the game meets them: the keyboard's own repeat, and the keys the BIOS
// does not repeat.

#include <gtest/gtest.h>

#include <functional>

#include "game/world.h"
#include "platform/pc/keyboard.h"
#include "tests/support/machine.h"

namespace hux {
namespace {

// Bombs thrown in room 1 while `keys` plays, the run going on to `until`.
int bombsThrown(const std::function<void(HeadlessHost&)>& keys, EmuTime until) {
  // A run that leaves play (a hero out of lives at the question) stops at `until` all the same.
  test::Rig rig({.stopAt = until}, test::onGameData());
  for (int i = 1; i <= 3; ++i) rig.host.tap(i * 500 * kNsPerMs, keys::space);
  keys(rig.host);
  int thrown = 0;
  bool wasActive = false;
  struct Done {};
  rig.game.afterFrame = [&] {
    if (rig.game.world.currentRoom != 1) throw Done{};
    bool active = rig.game.room().props[kBombSlot].active;
    if (active && !wasActive) ++thrown;
    wasActive = active;
    if (rig.pc.now() >= until) throw Done{};
  };
  try {
    rig.game.run();
  } catch (const Done&) {
  } catch (const HostStop&) {
  }
  EXPECT_EQ(rig.game.world.currentRoom, 1);
  return thrown;
}

TEST(HeldKeys, InsertHeldFiveSecondsThrowsOneBombAndEachTapOne) {
  constexpr EmuTime kStart = 2'500 * kNsPerMs;
  EXPECT_EQ(bombsThrown(
                [](HeadlessHost& h) {
                  h.press(kStart, keys::insert);
                  h.release(kStart + 5'000 * kNsPerMs, keys::insert);
                },
                kStart + 6'000 * kNsPerMs),
            1);
  EXPECT_EQ(bombsThrown(
                [](HeadlessHost& h) {
                  for (int i = 0; i < 3; ++i) h.tap(kStart + i * 1'500 * kNsPerMs, keys::insert);
                },
                kStart + 6'000 * kNsPerMs),
            3);
}

}  // namespace
}  // namespace hux
