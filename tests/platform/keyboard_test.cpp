#include "platform/pc/keyboard.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/pc/timing.h"

namespace hux {
namespace {

using keys::letter;

enum Mods : unsigned { none = 0, shift = 1, ctrl = 2, alt = 4, caps = 8, num = 16 };

ShiftState stateOf(unsigned mods) {
  ShiftState s;
  s.leftShift = (mods & shift) != 0;
  s.ctrl = (mods & ctrl) != 0;
  s.alt = (mods & alt) != 0;
  s.capsLock = (mods & caps) != 0;
  s.numLock = (mods & num) != 0;
  return s;
}

struct WordCase {
  const char* what;
  PcKey key;
  unsigned mods;
  std::optional<std::uint16_t> word;
};

TEST(BiosWord, MatchesTheUsKeyboardTable) {
  const WordCase cases[] = {
      // Letters, and the capitals that the game takes for cursor keys because their characters
      // equal the cursor keys' scan codes: 'H' 72 Up, 'P' 80 Down, 'K' 75 Left, 'M' 77 Right,
      // 'O' 79 End, 'R' 82 Insert.
      {"a", letter('a'), none, 0x1E61},
      {"z", letter('z'), none, 0x2C7A},
      {"y", letter('y'), none, 0x1579},
      {"n", letter('n'), none, 0x316E},
      {"H", letter('h'), shift, 0x2348},
      {"P", letter('p'), shift, 0x1950},
      {"K", letter('k'), shift, 0x254B},
      {"M", letter('m'), shift, 0x324D},
      {"O", letter('o'), shift, 0x184F},
      {"R", letter('r'), shift, 0x1352},
      {"Caps Lock a", letter('a'), caps, 0x1E41},
      {"Caps Lock Shift a", letter('a'), caps | shift, 0x1E61},
      {"Caps Lock leaves digits", keys::digit('1'), caps, 0x0231},
      {"Ctrl+A", letter('a'), ctrl, 0x1E01},
      {"Ctrl+Z", letter('z'), ctrl | caps, 0x2C1A},
      {"Alt+D", letter('d'), alt, 0x2000},
      {"Alt+Shift+D", letter('d'), alt | shift, 0x2000},
      // Digits and punctuation.
      {"1", keys::digit('1'), none, 0x0231},
      {"!", keys::digit('1'), shift, 0x0221},
      {"@", keys::digit('2'), shift, 0x0340},
      {"0", keys::digit('0'), none, 0x0B30},
      {"Alt+1", keys::digit('1'), alt, 0x7800},
      {"Alt+2", keys::digit('2'), alt, 0x7900},
      {"Alt+0", keys::digit('0'), alt, 0x8100},
      {"Alt+-", 0x0C, alt, 0x8200},
      {"Alt+=", 0x0D, alt, 0x8300},
      {"Ctrl+2", keys::digit('2'), ctrl, 0x0300},
      {"Ctrl+1", keys::digit('1'), ctrl, std::nullopt},
      {"_", 0x0C, shift, 0x0C5F},
      {"/", 0x35, none, 0x352F},
      {"?", 0x35, shift, 0x353F},
      // The named keys.
      {"space", keys::space, none, 0x3920},
      {"Shift+space", keys::space, shift, 0x3920},
      {"Enter", keys::enter, none, 0x1C0D},
      {"Ctrl+Enter", keys::enter, ctrl, 0x1C0A},
      {"Escape", keys::escape, none, 0x011B},
      {"Alt+Escape", keys::escape, alt, std::nullopt},
      {"Backspace", keys::backspace, none, 0x0E08},
      {"Ctrl+Backspace", keys::backspace, ctrl, 0x0E7F},
      {"Tab", keys::tab, none, 0x0F09},
      {"Shift+Tab", keys::tab, shift, 0x0F00},
      {"F1", keys::f1, none, 0x3B00},
      {"F10", keys::f10, none, 0x4400},
      {"Shift+F1", keys::f1, shift, 0x5400},
      {"Ctrl+F1", keys::f1, ctrl, 0x5E00},
      {"Alt+F1", keys::f1, alt, 0x6800},
      {"Alt+F7", static_cast<PcKey>(keys::f1 + 6), alt, 0x6E00},
      {"Alt+F10", keys::f10, alt, 0x7100},
      {"F11", keys::f11, none, std::nullopt},
      {"Shift+F12", keys::f12, shift, std::nullopt},
      // The keypad: cursor keys with Num Lock off or with Shift against it, digits otherwise.
      {"keypad Up", keys::keypad8, none, 0x4800},
      {"keypad Down", keys::keypad2, none, 0x5000},
      {"keypad Left", keys::keypad4, none, 0x4B00},
      {"keypad Right", keys::keypad6, none, 0x4D00},
      {"keypad End", keys::keypad1, none, 0x4F00},
      {"keypad Insert", keys::keypad0, none, 0x5200},
      {"keypad Home", keys::keypad7, none, 0x4700},
      {"keypad PgUp", keys::keypad9, none, 0x4900},
      {"keypad PgDn", keys::keypad3, none, 0x5100},
      {"keypad Del", keys::keypadPeriod, none, 0x5300},
      {"keypad 5 without Num Lock", keys::keypad5, none, std::nullopt},
      {"Num Lock keypad 8", keys::keypad8, num, 0x4838},
      {"Num Lock keypad 0", keys::keypad0, num, 0x5230},
      {"Num Lock keypad .", keys::keypadPeriod, num, 0x532E},
      {"Num Lock keypad 5", keys::keypad5, num, 0x4C35},
      {"Num Lock Shift keypad 8", keys::keypad8, num | shift, 0x4800},
      {"Shift keypad 8", keys::keypad8, shift, 0x4838},
      {"Ctrl keypad Left", keys::keypad4, ctrl | num, 0x7300},
      {"Ctrl keypad PgUp", keys::keypad9, ctrl, 0x8400},
      {"Alt keypad 8", keys::keypad8, alt | num, std::nullopt},
      {"keypad -", keys::keypadMinus, num, 0x4A2D},
      {"keypad +", keys::keypadPlus, none, 0x4E2B},
      {"keypad *", 0x37, none, 0x372A},
      // The grey keys: cursor keys whatever Num Lock says, character 0 for function 0.
      {"grey Up", keys::up, num, 0x4800},
      {"grey Down", keys::down, none, 0x5000},
      {"grey Left", keys::left, num | shift, 0x4B00},
      {"grey Right", keys::right, none, 0x4D00},
      {"grey End", keys::end, num, 0x4F00},
      {"grey Insert", keys::insert, num, 0x5200},
      {"grey Home", keys::home, none, 0x4700},
      {"grey PgUp", keys::pageUp, none, 0x4900},
      {"grey PgDn", keys::pageDown, none, 0x5100},
      {"grey Del", keys::del, none, 0x5300},
      {"Ctrl+Left", keys::left, ctrl, 0x7300},
      {"Ctrl+Right", keys::right, ctrl, 0x7400},
      {"Ctrl+End", keys::end, ctrl, 0x7500},
      {"Ctrl+PgDn", keys::pageDown, ctrl, 0x7600},
      {"Ctrl+Home", keys::home, ctrl, 0x7700},
      {"Ctrl+PgUp", keys::pageUp, ctrl, 0x8400},
      {"Ctrl+Up", keys::up, ctrl, std::nullopt},
      {"Alt+Left", keys::left, alt, std::nullopt},
      {"keypad Enter", keys::keypadEnter, none, 0x1C0D},
      {"Ctrl+keypad Enter", keys::keypadEnter, ctrl, 0x1C0A},
      {"keypad slash", keys::keypadSlash, num, 0x352F},
      // Shift, Ctrl, Alt and the locks make nothing themselves.
      {"left Shift", keys::leftShift, none, std::nullopt},
      {"right Ctrl", keys::rightCtrl, none, std::nullopt},
      {"right Alt", keys::rightAlt, ctrl, std::nullopt},
      {"Caps Lock", keys::capsLock, none, std::nullopt},
      {"Num Lock", keys::numLock, none, std::nullopt},
      {"Scroll Lock", keys::scrollLock, none, std::nullopt},
      {"no such key", 0x7F, none, std::nullopt},
      {"no such grey key", kExtended | 0x10, none, std::nullopt},
  };
  for (const WordCase& c : cases) {
    EXPECT_EQ(biosWord(c.key, stateOf(c.mods)), c.word) << c.what;
  }
}

TEST(Keys, NameLettersAndDigits) {
  EXPECT_EQ(keys::letter('q'), 0x10);
  EXPECT_EQ(keys::letter('Q'), 0x10);
  EXPECT_EQ(keys::letter('m'), 0x32);
  EXPECT_EQ(keys::letter('1'), 0);
  EXPECT_EQ(keys::digit('1'), keys::digit1);
  EXPECT_EQ(keys::digit('9'), 0x0A);
  EXPECT_EQ(keys::digit('0'), keys::digit0);
  EXPECT_EQ(keys::digit('a'), 0);
  // Every letter key gives back its own letter.
  for (char c = 'a'; c <= 'z'; ++c) {
    auto w = biosWord(keys::letter(c), {});
    ASSERT_TRUE(w.has_value()) << c;
    EXPECT_EQ(*w & 0xFF, static_cast<unsigned>(c));
    EXPECT_EQ(*w >> 8, keys::letter(c));
  }
}

constexpr EmuTime ms(std::int64_t n) {
  return n * kNsPerMs;
}

std::vector<std::uint16_t> drain(Keyboard& kb) {
  std::vector<std::uint16_t> words;
  while (kb.hasKey()) words.push_back(kb.pop());
  return words;
}

void tap(Keyboard& kb, PcKey key, EmuTime at) {
  kb.keyDown(key, at);
  kb.keyUp(key, at + ms(10));
}

TEST(KeyboardBuffer, HoldsFifteenKeysInOrderAndDropsTheSixteenth) {
  Keyboard kb;
  const char* typed = "abcdefghijklmnop";  // sixteen letters
  for (int i = 0; i < 16; ++i) tap(kb, keys::letter(typed[i]), ms(20 * i));
  EXPECT_EQ(kb.bufferedKeys(), Keyboard::kBufferKeys);
  EXPECT_EQ(kb.peek(), 0x1E61);
  EXPECT_EQ(kb.bufferedKeys(), Keyboard::kBufferKeys) << "peek consumes nothing";
  std::vector<std::uint16_t> words = drain(kb);
  ASSERT_EQ(words.size(), 15u);
  for (int i = 0; i < 15; ++i) {
    EXPECT_EQ(words[i] & 0xFF, static_cast<unsigned>(typed[i])) << i;
  }
  EXPECT_EQ(kb.pop(), 0);
  EXPECT_EQ(kb.peek(), 0);

  // After emptying, the ring goes on working across its wrap.
  tap(kb, keys::letter('q'), ms(1000));
  EXPECT_EQ(drain(kb), std::vector<std::uint16_t>{0x1071});
}

TEST(KeyboardShift, FollowsModifiersAndTogglesLocksOnKeyDown) {
  Keyboard kb;
  kb.keyDown(keys::leftShift, 0);
  tap(kb, keys::letter('h'), ms(1));
  kb.keyUp(keys::leftShift, ms(20));
  tap(kb, keys::letter('h'), ms(30));

  kb.keyDown(keys::capsLock, ms(40));
  kb.keyDown(keys::capsLock, ms(41));  // the desktop's repeat: no second toggle
  kb.keyUp(keys::capsLock, ms(50));
  EXPECT_TRUE(kb.shiftState().capsLock);
  tap(kb, keys::letter('h'), ms(60));
  kb.keyDown(keys::capsLock, ms(70));
  kb.keyUp(keys::capsLock, ms(80));
  EXPECT_FALSE(kb.shiftState().capsLock);

  // Both Ctrl keys count, and one let go leaves the other holding.
  kb.keyDown(keys::leftCtrl, ms(90));
  kb.keyDown(keys::rightCtrl, ms(91));
  kb.keyUp(keys::leftCtrl, ms(92));
  EXPECT_TRUE(kb.shiftState().ctrl);
  tap(kb, keys::letter('a'), ms(93));
  kb.keyUp(keys::rightCtrl, ms(110));
  EXPECT_FALSE(kb.shiftState().ctrl);

  kb.keyDown(keys::numLock, ms(120));
  kb.keyUp(keys::numLock, ms(130));
  tap(kb, keys::keypad8, ms(140));
  tap(kb, keys::up, ms(160));

  EXPECT_EQ(drain(kb),
            (std::vector<std::uint16_t>{0x2348, 0x2368, 0x2348, 0x1E01, 0x4838, 0x4800}));
}

TEST(KeyboardRepeat, FirstAfterHalfASecondThenEvery33Ms) {
  Keyboard kb;
  kb.keyDown(keys::up, ms(100));
  EXPECT_EQ(kb.nextRepeat(), ms(600));
  kb.repeatUntil(ms(600) - 1);
  EXPECT_EQ(kb.bufferedKeys(), 1u);
  kb.repeatUntil(ms(600));
  EXPECT_EQ(kb.bufferedKeys(), 2u);
  EXPECT_EQ(kb.nextRepeat(), ms(633));
  kb.repeatUntil(ms(698));  // 633 and 666
  EXPECT_EQ(kb.bufferedKeys(), 4u);
  // The release stops it; the repeat due at the moment of release still comes first.
  kb.keyUp(keys::up, ms(699));
  EXPECT_EQ(kb.nextRepeat(), std::nullopt);
  kb.repeatUntil(ms(5000));
  EXPECT_EQ(drain(kb), std::vector<std::uint16_t>(5, 0x4800));
}

TEST(KeyboardRepeat, RepeatsOnlyTheLastKeyWithTheShiftStateOfTheMoment) {
  Keyboard kb;
  kb.keyDown(keys::letter('a'), 0);
  kb.keyDown(keys::letter('b'), ms(100));
  kb.keyDown(keys::letter('b'), ms(300));  // the desktop's repeat: ignored
  kb.repeatUntil(ms(599));
  EXPECT_EQ(drain(kb), (std::vector<std::uint16_t>{0x1E61, 0x3062}));
  // Letting go of the older key leaves the last one repeating.
  kb.keyUp(keys::letter('a'), ms(550));
  kb.repeatUntil(ms(600));
  EXPECT_EQ(drain(kb), std::vector<std::uint16_t>{0x3062});
  // Shift pressed while 'b' repeats: the keyboard turns to repeating Shift, which makes nothing.
  kb.keyDown(keys::leftShift, ms(610));
  EXPECT_EQ(kb.nextRepeat(), std::nullopt);
  kb.repeatUntil(ms(2000));
  EXPECT_FALSE(kb.hasKey());
  kb.keyUp(keys::leftShift, ms(2000));
  kb.keyUp(keys::letter('b'), ms(2000));

  // A Shift let go during the repeat changes the words that follow.
  kb.keyDown(keys::leftShift, ms(3000));
  kb.keyDown(keys::letter('c'), ms(3100));
  kb.repeatUntil(ms(3600));
  kb.keyUp(keys::leftShift, ms(3610));
  kb.repeatUntil(ms(3633));
  EXPECT_EQ(drain(kb), (std::vector<std::uint16_t>{0x2E43, 0x2E43, 0x2E63}));
}

TEST(KeyboardRepeat, ALongWaitFillsTheBufferAndNoMore) {
  Keyboard kb;
  kb.keyDown(keys::right, 0);
  kb.repeatUntil(ms(60LL * 60 * 1000));  // an hour held down
  EXPECT_EQ(kb.bufferedKeys(), Keyboard::kBufferKeys);
  // The next repeat stays on the 33 ms grid that began 500 ms after the press.
  EmuTime next = *kb.nextRepeat();
  EXPECT_GT(next, ms(60LL * 60 * 1000));
  EXPECT_EQ((next - timing::kRepeatDelayNs) % timing::kRepeatIntervalNs, 0);
  EXPECT_LE(next - ms(60LL * 60 * 1000), timing::kRepeatIntervalNs);
}

TEST(KeyboardRepeat, AKeyWithoutAWordStillTakesOverTheRepeat) {
  Keyboard kb;
  kb.keyDown(keys::letter('x'), 0);
  kb.keyDown(keys::f11, ms(100));
  kb.repeatUntil(ms(2000));
  EXPECT_EQ(drain(kb), std::vector<std::uint16_t>{0x2D78});
}

TEST(KeyboardInsert, TogglesOncePerPressAndNeverRepeats) {
  Keyboard kb;
  // Held for five seconds: one word, the state flipped once, the held bit set until release.
  kb.keyDown(keys::insert, 0);
  kb.repeatUntil(ms(5000));
  EXPECT_EQ(kb.nextRepeat(), std::nullopt);
  EXPECT_TRUE(kb.shiftState().insert);
  EXPECT_TRUE(kb.shiftState().insertHeld);
  kb.keyUp(keys::insert, ms(5000));
  EXPECT_TRUE(kb.shiftState().insert);
  EXPECT_FALSE(kb.shiftState().insertHeld);
  EXPECT_EQ(drain(kb), std::vector<std::uint16_t>{0x5200});

  // Pressed while Right repeats, Insert takes the repeat over and makes nothing more.
  kb.keyDown(keys::right, ms(6000));
  kb.keyDown(keys::insert, ms(6100));
  kb.repeatUntil(ms(9000));
  EXPECT_EQ(drain(kb), (std::vector<std::uint16_t>{0x4D00, 0x5200}));
  EXPECT_FALSE(kb.shiftState().insert);

  // The keypad's Insert pressed while the grey one is held is one more make of the held key.
  kb.keyDown(keys::keypad0, ms(9100));
  EXPECT_FALSE(kb.hasKey());
  EXPECT_FALSE(kb.shiftState().insert);
  kb.keyUp(keys::keypad0, ms(9200));
  kb.keyUp(keys::insert, ms(9200));
  kb.keyUp(keys::right, ms(9200));

  // Keypad 0 with Num Lock on is the digit 0, an ordinary key that repeats and toggles nothing;
  // with Shift it is Insert again.
  kb.keyDown(keys::numLock, ms(10000));
  kb.keyUp(keys::numLock, ms(10010));
  kb.keyDown(keys::keypad0, ms(10100));
  kb.repeatUntil(ms(10600));
  kb.keyUp(keys::keypad0, ms(10610));
  EXPECT_FALSE(kb.shiftState().insert);
  kb.keyDown(keys::leftShift, ms(11000));
  kb.keyDown(keys::keypad0, ms(11100));
  kb.repeatUntil(ms(12000));
  EXPECT_TRUE(kb.shiftState().insert);
  EXPECT_EQ(drain(kb), (std::vector<std::uint16_t>{0x5230, 0x5230, 0x5200}));
}

}  // namespace
}  // namespace hux
