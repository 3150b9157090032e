// The frontend's keys as the PC's: every key the desktop's settings name for a PC key reaches
// that key, and the keys that share a legend on a PC keyboard stay apart.

#include <gtest/gtest.h>
#include <libretro.h>

#include "platform/libretro/retro_keys.h"
#include "platform/pc/keyboard.h"
#include "platform/sdl/settings.h"

namespace hux {
namespace {

TEST(RetroKeys, EveryKeyTheDesktopBindsReachesItsPcKey) {
  for (const ActionInfo& a : actions()) {
    if (a.key == 0) continue;
    for (const std::string& name : a.keyDefaults) {
      const unsigned code = retroKeyNamed(name.c_str());
      ASSERT_NE(code, 0u) << a.name << ": " << name;
      EXPECT_EQ(pcKeyFromRetroKey(code), a.key) << a.name << ": " << name;
    }
  }
}

TEST(RetroKeys, TwinKeysAndLettersAreTheirOwn) {
  const struct {
    unsigned code;
    PcKey key;
  } cases[] = {
      {RETROK_UP, keys::up},
      {RETROK_KP8, keys::keypad8},
      {RETROK_INSERT, keys::insert},
      {RETROK_KP0, keys::keypad0},
      {RETROK_RETURN, keys::enter},
      {RETROK_KP_ENTER, keys::keypadEnter},
      {RETROK_LALT, keys::leftAlt},
      {RETROK_RALT, keys::rightAlt},
      {RETROK_y, keys::letter('y')},
      {RETROK_a, keys::letter('a')},
      {RETROK_z, keys::letter('z')},
      {RETROK_0, keys::digit0},
      {RETROK_F12, keys::f12},
      {RETROK_UNKNOWN, 0},
      {RETROK_POWER, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(pcKeyFromRetroKey(c.code), c.key) << c.code;
}

}  // namespace
}  // namespace hux
