#include "platform/pc/keyboard.h"

#include <algorithm>

#include "platform/pc/timing.h"

namespace hux {

namespace keys {

namespace {
// The letter keys in the order of the alphabet: three rows of the typewriter block.
constexpr std::array<PcKey, 26> kLetters = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,  // a..m
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,  // n..z
};
}  // namespace

PcKey letter(char c) {
  if (c >= 'a' && c <= 'z') return kLetters[static_cast<std::size_t>(c - 'a')];
  if (c >= 'A' && c <= 'Z') return kLetters[static_cast<std::size_t>(c - 'A')];
  return 0;
}

PcKey digit(char c) {
  if (c == '0') return digit0;
  if (c >= '1' && c <= '9') return static_cast<PcKey>(digit1 + (c - '1'));
  return 0;
}

}  // namespace keys

namespace {

// What a key makes in each of the four states the BIOS tells apart. A character of 0 with a scan
// code is an extended key; a word of 0 means the state makes nothing that function 0 reports.
struct Row {
  std::uint16_t normal, shifted, ctrl, alt;
};

// The typewriter block and the function keys. The letters, the modifiers and the locks are
// handled elsewhere.
struct Entry {
  std::uint8_t code;
  Row row;
};
constexpr Entry kMainEntries[] = {
    {0x01, {0x011B, 0x011B, 0x011B, 0}},       // Escape
    {0x02, {0x0231, 0x0221, 0, 0x7800}},       // 1 !
    {0x03, {0x0332, 0x0340, 0x0300, 0x7900}},  // 2 @  (Ctrl+2 is the NUL character)
    {0x04, {0x0433, 0x0423, 0, 0x7A00}},       // 3 #
    {0x05, {0x0534, 0x0524, 0, 0x7B00}},       // 4 $
    {0x06, {0x0635, 0x0625, 0, 0x7C00}},       // 5 %
    {0x07, {0x0736, 0x075E, 0x071E, 0x7D00}},  // 6 ^
    {0x08, {0x0837, 0x0826, 0, 0x7E00}},       // 7 &
    {0x09, {0x0938, 0x092A, 0, 0x7F00}},       // 8 *
    {0x0A, {0x0A39, 0x0A28, 0, 0x8000}},       // 9 (
    {0x0B, {0x0B30, 0x0B29, 0, 0x8100}},       // 0 )
    {0x0C, {0x0C2D, 0x0C5F, 0x0C1F, 0x8200}},  // - _
    {0x0D, {0x0D3D, 0x0D2B, 0, 0x8300}},       // = +
    {0x0E, {0x0E08, 0x0E08, 0x0E7F, 0}},       // Backspace
    {0x0F, {0x0F09, 0x0F00, 0, 0}},            // Tab
    {0x1A, {0x1A5B, 0x1A7B, 0x1A1B, 0}},       // [ {
    {0x1B, {0x1B5D, 0x1B7D, 0x1B1D, 0}},       // ] }
    {0x1C, {0x1C0D, 0x1C0D, 0x1C0A, 0}},       // Enter
    {0x27, {0x273B, 0x273A, 0, 0}},            // ; :
    {0x28, {0x2827, 0x2822, 0, 0}},            // ' "
    {0x29, {0x2960, 0x297E, 0, 0}},            // ` ~
    {0x2B, {0x2B5C, 0x2B7C, 0x2B1C, 0}},       // \ |
    {0x33, {0x332C, 0x333C, 0, 0}},            // , <
    {0x34, {0x342E, 0x343E, 0, 0}},            // . >
    {0x35, {0x352F, 0x353F, 0, 0}},            // / ?
    {0x37, {0x372A, 0x372A, 0, 0}},            // keypad *
    {0x39, {0x3920, 0x3920, 0x3920, 0x3920}},  // space
    {0x3B, {0x3B00, 0x5400, 0x5E00, 0x6800}},  // F1
    {0x3C, {0x3C00, 0x5500, 0x5F00, 0x6900}},  // F2
    {0x3D, {0x3D00, 0x5600, 0x6000, 0x6A00}},  // F3
    {0x3E, {0x3E00, 0x5700, 0x6100, 0x6B00}},  // F4
    {0x3F, {0x3F00, 0x5800, 0x6200, 0x6C00}},  // F5
    {0x40, {0x4000, 0x5900, 0x6300, 0x6D00}},  // F6
    {0x41, {0x4100, 0x5A00, 0x6400, 0x6E00}},  // F7
    {0x42, {0x4200, 0x5B00, 0x6500, 0x6F00}},  // F8
    {0x43, {0x4300, 0x5C00, 0x6600, 0x7000}},  // F9
    {0x44, {0x4400, 0x5D00, 0x6700, 0x7100}},  // F10
};

// The entries by make code, 0x00 .. 0x44.
constexpr std::array<Row, 0x45> kMain = [] {
  std::array<Row, 0x45> table{};
  for (const Entry& e : kMainEntries) table[e.code] = e.row;
  return table;
}();

// The keypad, make codes 0x47 .. 0x53: the cursor word, the digit word, and the Ctrl word. Keypad
// 5 has no cursor meaning; function 0 never reports it then. The Ctrl words that exist only for
// the enhanced functions (Ctrl+Up and the like) are left out.
struct PadRow {
  std::uint16_t cursor, digit, ctrl;
};
constexpr PadRow kPad[0x0D] = {
    {0x4700, 0x4737, 0x7700},  // 47 7 Home
    {0x4800, 0x4838, 0},       // 48 8 Up
    {0x4900, 0x4939, 0x8400},  // 49 9 PgUp
    {0x4A2D, 0x4A2D, 0},       // 4A -
    {0x4B00, 0x4B34, 0x7300},  // 4B 4 Left
    {0, 0x4C35, 0},            // 4C 5
    {0x4D00, 0x4D36, 0x7400},  // 4D 6 Right
    {0x4E2B, 0x4E2B, 0},       // 4E +
    {0x4F00, 0x4F31, 0x7500},  // 4F 1 End
    {0x5000, 0x5032, 0},       // 50 2 Down
    {0x5100, 0x5133, 0x7600},  // 51 3 PgDn
    {0x5200, 0x5230, 0},       // 52 0 Ins
    {0x5300, 0x532E, 0},       // 53 . Del
};

bool isLetter(std::uint8_t code) {
  return (code >= 0x10 && code <= 0x19) || (code >= 0x1E && code <= 0x26) ||
         (code >= 0x2C && code <= 0x32);
}

// The ASCII letter on a letter key, lower case.
char letterOn(std::uint8_t code) {
  for (char c = 'a'; c <= 'z'; ++c) {
    if (keys::letter(c) == code) return c;
  }
  return 0;
}

constexpr std::uint16_t kInsertWord = 0x5200;

bool isModifier(PcKey key) {
  return key == keys::leftShift || key == keys::rightShift || key == keys::leftCtrl ||
         key == keys::rightCtrl || key == keys::leftAlt || key == keys::rightAlt;
}

bool isLock(PcKey key) {
  return key == keys::capsLock || key == keys::numLock || key == keys::scrollLock;
}

std::optional<std::uint16_t> word(std::uint16_t w) {
  if (w == 0) return std::nullopt;
  return w;
}

std::optional<std::uint16_t> greyKey(std::uint8_t code, const ShiftState& s) {
  // Function 0 gives the grey keys the character 0 of their keypad twins; only the enhanced
  // functions tell them apart by an E0h character.
  switch (code) {
    case 0x1C:  // keypad Enter
      if (s.alt) return std::nullopt;
      return s.ctrl ? 0x1C0A : 0x1C0D;
    case 0x35:  // keypad slash
      if (s.alt || s.ctrl) return std::nullopt;
      return 0x352F;
    default:
      break;
  }
  if (code < 0x47 || code > 0x53 || code == 0x4A || code == 0x4C || code == 0x4E) {
    return std::nullopt;
  }
  const PadRow& row = kPad[code - 0x47];
  if (s.alt) return std::nullopt;
  if (s.ctrl) return word(row.ctrl);
  return row.cursor;
}

std::optional<std::uint16_t> keypadKey(std::uint8_t code, const ShiftState& s) {
  const PadRow& row = kPad[code - 0x47];
  // Alt with a keypad digit composes a character code by number, which ends only when Alt is
  // released; the keypad itself makes no word then.
  if (s.alt) return std::nullopt;
  if (s.ctrl) return word(row.ctrl);
  // Shift inverts Num Lock on the keypad, so Shift+8 with Num Lock on is Up again.
  bool digits = s.numLock != s.shift();
  return word(digits ? row.digit : row.cursor);
}

std::optional<std::uint16_t> letterKey(std::uint8_t code, const ShiftState& s) {
  char lower = letterOn(code);
  auto scan = static_cast<std::uint16_t>(code << 8);
  if (s.alt) return scan;
  if (s.ctrl) return static_cast<std::uint16_t>(scan | (lower - 'a' + 1));
  // Caps Lock changes letters only, and Shift undoes it.
  bool upper = s.capsLock != s.shift();
  char c = upper ? static_cast<char>(lower - 'a' + 'A') : lower;
  return static_cast<std::uint16_t>(scan | static_cast<std::uint8_t>(c));
}

// Either Ctrl key and either Alt key counts, so one let go leaves the other holding.
template <std::size_t N>
void followModifiers(const std::array<bool, N>& down, ShiftState& s) {
  s.leftShift = down[keys::leftShift];
  s.rightShift = down[keys::rightShift];
  s.ctrl = down[keys::leftCtrl] || down[keys::rightCtrl];
  s.alt = down[keys::leftAlt] || down[keys::rightAlt];
}

}  // namespace

std::optional<std::uint16_t> biosWord(PcKey key, const ShiftState& state) {
  if (isModifier(key) || isLock(key)) return std::nullopt;
  auto code = static_cast<std::uint8_t>(key & 0xFF);
  if (key & kExtended) {
    if ((key & ~(kExtended | 0xFF)) != 0) return std::nullopt;
    return greyKey(code, state);
  }
  if (key > 0xFF) return std::nullopt;
  if (isLetter(code)) return letterKey(code, state);
  if (code >= 0x47 && code <= 0x53) return keypadKey(code, state);
  if (code == 0 || code > 0x44) return std::nullopt;
  const Row& row = kMain[code];
  // The BIOS looks at Alt first, then Ctrl, then Shift.
  if (state.alt) return word(row.alt);
  if (state.ctrl) return word(row.ctrl);
  return word(state.shift() ? row.shifted : row.normal);
}

void Keyboard::keyDown(PcKey key, EmuTime at) {
  if (key >= down_.size()) return;
  repeatUntil(at);
  if (down_[key]) return;
  down_[key] = true;
  if (isModifier(key) || isLock(key)) {
    if (key == keys::capsLock) shift_.capsLock = !shift_.capsLock;
    if (key == keys::numLock) shift_.numLock = !shift_.numLock;
    followModifiers(down_, shift_);
    // The keyboard now repeats this key instead, and a shift or lock key's repeat makes no word.
    repeating_.reset();
    return;
  }
  if (biosWord(key, shift_) == kInsertWord) {
    // The keyboard repeats Insert now, and the BIOS drops every make of it while its held bit is
    // set; the other Insert key pressed meanwhile counts as one of those makes.
    repeating_.reset();
    if (shift_.insertHeld) return;
    shift_.insertHeld = true;
    shift_.insert = !shift_.insert;
    put(key);
    return;
  }
  put(key);
  repeating_ = key;
  nextRepeat_ = at + timing::kRepeatDelayNs;
}

void Keyboard::keyUp(PcKey key, EmuTime at) {
  if (key >= down_.size()) return;
  repeatUntil(at);
  down_[key] = false;
  if (isModifier(key)) {
    followModifiers(down_, shift_);
  }
  // Either key that sends the Insert scan code clears the held bit when it goes up, whatever it
  // made when it went down.
  if (key == keys::insert || key == keys::keypad0) shift_.insertHeld = false;
  // Only the repeating key's own release stops the repeat: letting go of an older key leaves the
  // last one repeating, as the keyboard does.
  if (repeating_ == key) repeating_.reset();
}

std::optional<EmuTime> Keyboard::nextRepeat() const {
  if (!repeating_) return std::nullopt;
  return nextRepeat_;
}

void Keyboard::repeatUntil(EmuTime now) {
  if (!repeating_ || nextRepeat_ > now) return;
  std::int64_t due = (now - nextRepeat_) / timing::kRepeatIntervalNs + 1;
  // The shift state cannot change between two calls, so every repeat due now makes the same
  // word; once the buffer is full the rest are dropped, and a long jump of the clock costs no
  // more than a full buffer.
  std::int64_t made = std::min<std::int64_t>(due, static_cast<std::int64_t>(buffer_.size()));
  for (std::int64_t i = 0; i < made; ++i) put(*repeating_);
  nextRepeat_ += due * timing::kRepeatIntervalNs;
}

std::size_t Keyboard::bufferedKeys() const {
  return (tail_ + buffer_.size() - head_) % buffer_.size();
}

std::uint16_t Keyboard::peek() const {
  return hasKey() ? buffer_[head_] : 0;
}

std::uint16_t Keyboard::pop() {
  if (!hasKey()) return 0;
  std::uint16_t w = buffer_[head_];
  head_ = (head_ + 1) % buffer_.size();
  return w;
}

void Keyboard::put(PcKey key) {
  std::optional<std::uint16_t> w = biosWord(key, shift_);
  if (!w) return;
  std::size_t next = (tail_ + 1) % buffer_.size();
  // A full buffer drops the key; the BIOS would beep, but this keyboard has no speaker of its own.
  if (next == head_) return;
  buffer_[tail_] = *w;
  tail_ = next;
}

KeyboardState Keyboard::save() const {
  return {shift_,
          buffer_,
          static_cast<std::uint8_t>(head_),
          static_cast<std::uint8_t>(tail_),
          repeating_,
          nextRepeat_,
          down_};
}

void Keyboard::restore(const KeyboardState& state) {
  shift_ = state.shift;
  buffer_ = state.buffer;
  head_ = state.head % buffer_.size();
  tail_ = state.tail % buffer_.size();
  repeating_ = state.repeating;
  nextRepeat_ = state.nextRepeat;
  down_ = state.down;
}

}  // namespace hux
