#pragma once
// The keyboard and the BIOS keyboard buffer: key-down and key-up of physical keys become the
// (character, scan code) words that BIOS interrupt 16h, function 0 returns on a US PC keyboard.

#include <array>
#include <cstdint>
#include <optional>

#include "platform/host.h"

namespace hux {

// Make codes of the keys the game and its tools name. The rest follow the same set-1 numbering.
namespace keys {
constexpr PcKey escape = 0x01;
constexpr PcKey digit1 = 0x02;  // digit1 .. digit9 are 0x02 .. 0x0A, digit0 is 0x0B
constexpr PcKey digit0 = 0x0B;
constexpr PcKey backspace = 0x0E;
constexpr PcKey tab = 0x0F;
constexpr PcKey enter = 0x1C;
constexpr PcKey leftCtrl = 0x1D;
constexpr PcKey leftShift = 0x2A;
constexpr PcKey rightShift = 0x36;
constexpr PcKey leftAlt = 0x38;
constexpr PcKey space = 0x39;
constexpr PcKey capsLock = 0x3A;
constexpr PcKey f1 = 0x3B;  // f1 .. f10 are 0x3B .. 0x44
constexpr PcKey f10 = 0x44;
constexpr PcKey numLock = 0x45;
constexpr PcKey scrollLock = 0x46;
constexpr PcKey keypad7 = 0x47;  // Home
constexpr PcKey keypad8 = 0x48;  // Up
constexpr PcKey keypad9 = 0x49;  // PgUp
constexpr PcKey keypadMinus = 0x4A;
constexpr PcKey keypad4 = 0x4B;  // Left
constexpr PcKey keypad5 = 0x4C;
constexpr PcKey keypad6 = 0x4D;  // Right
constexpr PcKey keypadPlus = 0x4E;
constexpr PcKey keypad1 = 0x4F;       // End
constexpr PcKey keypad2 = 0x50;       // Down
constexpr PcKey keypad3 = 0x51;       // PgDn
constexpr PcKey keypad0 = 0x52;       // Ins
constexpr PcKey keypadPeriod = 0x53;  // Del
constexpr PcKey f11 = 0x57;
constexpr PcKey f12 = 0x58;
// The grey keys of the enhanced keyboard.
constexpr PcKey home = kExtended | 0x47;
constexpr PcKey up = kExtended | 0x48;
constexpr PcKey pageUp = kExtended | 0x49;
constexpr PcKey left = kExtended | 0x4B;
constexpr PcKey right = kExtended | 0x4D;
constexpr PcKey end = kExtended | 0x4F;
constexpr PcKey down = kExtended | 0x50;
constexpr PcKey pageDown = kExtended | 0x51;
constexpr PcKey insert = kExtended | 0x52;
constexpr PcKey del = kExtended | 0x53;
constexpr PcKey keypadEnter = kExtended | 0x1C;
constexpr PcKey keypadSlash = kExtended | 0x35;
constexpr PcKey rightCtrl = kExtended | 0x1D;
constexpr PcKey rightAlt = kExtended | 0x38;
// The letter keys in the order of the alphabet, for tools that name keys by letter.
PcKey letter(char c);  // 'a'..'z' or 'A'..'Z'; 0 for anything else
PcKey digit(char c);   // '0'..'9'; 0 for anything else
}  // namespace keys

// The shift state that the BIOS keeps at 0040:0017h, and the insert key's held bit of 0040:0018h.
struct ShiftState {
  bool leftShift = false, rightShift = false, ctrl = false, alt = false;
  bool capsLock = false, numLock = false;
  // The insert state, toggled by each press of Insert, and whether Insert is held down.
  bool insert = false, insertHeld = false;
  bool shift() const { return leftShift || rightShift; }
  bool operator==(const ShiftState&) const = default;
};

// The BIOS function-0 word (scan code in the high byte, character in the low byte) that a key
// makes in a shift state, or nothing for the keys that function 0 never reports (the modifiers,
// and combinations that only the enhanced functions return, such as F11 or Alt+Escape).
std::optional<std::uint16_t> biosWord(PcKey key, const ShiftState& state);

// Everything the keyboard and its BIOS buffer hold, as plain data.
struct KeyboardState {
  ShiftState shift;
  std::array<std::uint16_t, 16> buffer{};
  std::uint8_t head = 0, tail = 0;  // 0 to 15
  std::optional<PcKey> repeating;
  EmuTime nextRepeat = 0;
  std::array<bool, 0x200> down{};
  bool operator==(const KeyboardState&) const = default;
};

class Keyboard {
 public:
  // The BIOS buffer has 16 words and keeps one free, so it holds 15 keys.
  static constexpr std::size_t kBufferKeys = 15;

  // A key went down or up at `at`. Modifier and lock keys change the shift state; every other
  // key-down puts its word in the buffer (dropped when the buffer is full) and becomes the key
  // that repeats. Releasing the repeating key stops the repeat. Insert, where it makes the
  // Insert word (the grey key, or keypad 0 as a cursor key), is a toggle key of the BIOS like
  // the locks: it flips the insert state, puts one word and does not repeat while it is held.
  void keyDown(PcKey key, EmuTime at);
  void keyUp(PcKey key, EmuTime at);

  // When the held key next repeats, if one is held.
  std::optional<EmuTime> nextRepeat() const;
  // Makes every repeat that falls due up to and including `now`.
  void repeatUntil(EmuTime now);

  bool hasKey() const { return head_ != tail_; }
  std::size_t bufferedKeys() const;
  // The oldest word, left in the buffer (0 when empty).
  std::uint16_t peek() const;
  // The oldest word, taken out of the buffer (0 when empty).
  std::uint16_t pop();

  const ShiftState& shiftState() const { return shift_; }

  KeyboardState save() const;
  // Back to a state save() gave; head and tail are taken modulo the buffer's size.
  void restore(const KeyboardState& state);

 private:
  void put(PcKey key);

  ShiftState shift_;
  std::array<std::uint16_t, kBufferKeys + 1> buffer_{};
  std::size_t head_ = 0, tail_ = 0;
  std::optional<PcKey> repeating_;
  EmuTime nextRepeat_ = 0;
  std::array<bool, 0x200> down_{};
};

}  // namespace hux
