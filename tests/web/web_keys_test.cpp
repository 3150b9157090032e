#include "platform/web/web_keys.h"

#include <gtest/gtest.h>

#include <string_view>

namespace hux {
namespace {

// The game's keys and the neighbours a slip of the table would swap them with; the grey cursor
// block carries the extended prefix, its keypad twins do not.
TEST(WebKeys, CodesAreThePcKeysAtTheirPositions) {
  struct Case {
    std::string_view code;
    PcKey key;
  };
  const Case cases[] = {
      {"ArrowUp", kExtended | 0x48},
      {"ArrowDown", kExtended | 0x50},
      {"ArrowLeft", kExtended | 0x4B},
      {"ArrowRight", kExtended | 0x4D},
      {"End", kExtended | 0x4F},
      {"Insert", kExtended | 0x52},
      {"Numpad1", 0x4F},
      {"Numpad0", 0x52},
      {"Numpad8", 0x48},
      {"Space", 0x39},
      {"KeyY", 0x15},
      {"KeyN", 0x31},
      {"KeyA", 0x1E},
      {"KeyZ", 0x2C},
      {"Digit1", 0x02},
      {"Digit0", 0x0B},
      {"Enter", 0x1C},
      {"NumpadEnter", kExtended | 0x1C},
      {"ShiftLeft", 0x2A},
      {"AltRight", kExtended | 0x38},
      {"F1", 0x3B},
      {"F12", 0x58},
      {"Tab", 0x0F},
      {"IntlBackslash", 0x56},
  };
  for (const Case& c : cases) EXPECT_EQ(pcKeyFromCode(c.code), c.key) << c.code;
}

TEST(WebKeys, PositionsThePcHasNotAreNoKey) {
  for (std::string_view code :
       {"", "Unidentified", "AudioVolumeUp", "Fn", "keya", "KeyA ", "Key", "Pause"}) {
    EXPECT_EQ(pcKeyFromCode(code), 0) << '"' << code << '"';
  }
}

}  // namespace
}  // namespace hux
