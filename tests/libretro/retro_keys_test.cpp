// The frontend's keys as the PC's, through the shared bindings: every key the desktop's defaults
// name for a PC key reaches that key, the keys of host actions reach nothing, and the keys that
// share a legend on a PC keyboard stay apart.

#include <gtest/gtest.h>
#include <libretro.h>

#include <cctype>

#include "platform/libretro/retro_keys.h"
#include "platform/pc/keyboard.h"
#include "platform/player/actions.h"
#include "platform/player/key_names.h"

namespace hux {
namespace {

// The libretro key code of a key the settings name.
unsigned retroKeyNamed(const std::string& name) {
  if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0]))) {
    return static_cast<unsigned>(std::tolower(static_cast<unsigned char>(name[0])));
  }
  const std::optional<HostKey> place = keyNamed(name);
  for (unsigned code = 1; place && code < RETROK_LAST; ++code) {
    if (placeOfRetroKey(code) == *place) return code;
  }
  return 0;
}

TEST(RetroKeys, EveryKeyTheDefaultsNameReachesItsPcKeyAndHostActionsNone) {
  for (const ActionInfo& a : actions()) {
    for (const std::string& name : a.keyDefaults) {
      const unsigned code = retroKeyNamed(name);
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
      {RETROK_F1, keys::f1},
      {RETROK_UNKNOWN, 0},
      {RETROK_POWER, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(pcKeyFromRetroKey(c.code), c.key) << c.code;
}

}  // namespace
}  // namespace hux
