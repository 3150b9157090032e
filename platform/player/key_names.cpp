/*
 * Translates the names of keyboard keys and pad controls into the values the player works with,
 * and back again. Both directions read the same constant tables, so a name given out here is
 * accepted when it is read back. A key's row holds its place beside its name, while a pad
 * control's number is its position in its table, which ties those tables to the order of PadButton
 * and PadAxis. Searches are linear and keep no state; an unknown name gives nullopt, an unknown
 * value an empty string.
 */
#include "platform/player/key_names.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace hux {

namespace {

// Sets apart keys that share a code: 0x1C alone is Return, E | 0x1C is Keypad Enter.
constexpr PcKey E = kExtended;

// One row serves both directions, so neither column may repeat a value: each search stops at its
// first match and would never reach a second row.
struct Named {
  std::string_view name;
  HostKey place;
};

// The names as the desktop has always spelt them (SDL's own), one for every place a US PC
// keyboard has.
constexpr auto kKeys = std::to_array<Named>({
    {"Escape", 0x01},
    {"1", 0x02},
    {"2", 0x03},
    {"3", 0x04},
    {"4", 0x05},
    {"5", 0x06},
    {"6", 0x07},
    {"7", 0x08},
    {"8", 0x09},
    {"9", 0x0A},
    {"0", 0x0B},
    {"-", 0x0C},
    {"=", 0x0D},
    {"Backspace", 0x0E},
    {"Tab", 0x0F},
    {"Q", 0x10},
    {"W", 0x11},
    {"E", 0x12},
    {"R", 0x13},
    {"T", 0x14},
    {"Y", 0x15},
    {"U", 0x16},
    {"I", 0x17},
    {"O", 0x18},
    {"P", 0x19},
    {"[", 0x1A},
    {"]", 0x1B},
    {"Return", 0x1C},
    {"Left Ctrl", 0x1D},
    {"A", 0x1E},
    {"S", 0x1F},
    {"D", 0x20},
    {"F", 0x21},
    {"G", 0x22},
    {"H", 0x23},
    {"J", 0x24},
    {"K", 0x25},
    {"L", 0x26},
    {";", 0x27},
    {"'", 0x28},
    {"`", 0x29},
    {"Left Shift", 0x2A},
    {"\\", 0x2B},
    {"Z", 0x2C},
    {"X", 0x2D},
    {"C", 0x2E},
    {"V", 0x2F},
    {"B", 0x30},
    {"N", 0x31},
    {"M", 0x32},
    {",", 0x33},
    {".", 0x34},
    {"/", 0x35},
    {"Right Shift", 0x36},
    {"Keypad *", 0x37},
    {"Left Alt", 0x38},
    {"Space", 0x39},
    {"CapsLock", 0x3A},
    {"F1", 0x3B},
    {"F2", 0x3C},
    {"F3", 0x3D},
    {"F4", 0x3E},
    {"F5", 0x3F},
    {"F6", 0x40},
    {"F7", 0x41},
    {"F8", 0x42},
    {"F9", 0x43},
    {"F10", 0x44},
    {"Numlock", 0x45},
    {"ScrollLock", 0x46},
    {"Keypad 7", 0x47},
    {"Keypad 8", 0x48},
    {"Keypad 9", 0x49},
    {"Keypad -", 0x4A},
    {"Keypad 4", 0x4B},
    {"Keypad 5", 0x4C},
    {"Keypad 6", 0x4D},
    {"Keypad +", 0x4E},
    {"Keypad 1", 0x4F},
    {"Keypad 2", 0x50},
    {"Keypad 3", 0x51},
    {"Keypad 0", 0x52},
    {"Keypad .", 0x53},
    {"F11", 0x57},
    {"F12", 0x58},
    {"Keypad Enter", E | 0x1C},
    {"Right Ctrl", E | 0x1D},
    {"Keypad /", E | 0x35},
    {"PrintScreen", E | 0x37},
    {"Right Alt", E | 0x38},
    {"Home", E | 0x47},
    {"Up", E | 0x48},
    {"PageUp", E | 0x49},
    {"Left", E | 0x4B},
    {"Right", E | 0x4D},
    {"End", E | 0x4F},
    {"Down", E | 0x50},
    {"PageDown", E | 0x51},
    {"Insert", E | 0x52},
    {"Delete", E | 0x53},
    {"Left GUI", E | 0x5B},
    {"Right GUI", E | 0x5C},
    {"Application", E | 0x5D},
    {"Pause", kPauseKey},
});

// A button's position is its PadButton number, so the order must follow that enum: "dpup" stands
// at index 11, which is padDpUp.
constexpr auto kButtons = std::to_array<std::string_view>({"a",
                                                           "b",
                                                           "x",
                                                           "y",
                                                           "back",
                                                           "guide",
                                                           "start",
                                                           "leftstick",
                                                           "rightstick",
                                                           "leftshoulder",
                                                           "rightshoulder",
                                                           "dpup",
                                                           "dpdown",
                                                           "dpleft",
                                                           "dpright",
                                                           "misc1",
                                                           "paddle1",
                                                           "paddle2",
                                                           "paddle3",
                                                           "paddle4",
                                                           "touchpad"});
// The array takes its size from its list, so a button added to the enum without a name stops the
// build here. Only the count is checked: two swapped names would still compile and each would mean
// the other's button.
static_assert(kButtons.size() == padButtonCount);
// In PadAxis order. The names carry no direction: the sign is split off on reading and put back on
// writing.
constexpr auto kAxes = std::to_array<std::string_view>(
    {"leftx", "lefty", "rightx", "righty", "lefttrigger", "righttrigger"});
static_assert(kAxes.size() == padAxisCount);

bool sameName(std::string_view a, std::string_view b) {
  // The sizes must match first, since this form of std::equal reads as many characters from b as a
  // has.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // std::tolower is undefined for negative values other than EOF, and a char above 0x7F
           // may be negative, hence the casts.
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

// Only case is forgiven: "keypad 0" is found, "keypad0" is not.
std::optional<HostKey> keyNamed(std::string_view name) {
  for (const Named& k : kKeys) {
    if (sameName(k.name, name)) return k.place;
  }
  return std::nullopt;
}

std::string keyName(HostKey place) {
  for (const Named& k : kKeys) {
    if (k.place == place) return std::string(k.name);
  }
  return {};
}

std::optional<PadControl> padControlNamed(std::string_view name) {
  for (std::size_t i = 0; i < kButtons.size(); ++i) {
    // No button name ends in a sign, so trying the buttons first cannot hide an axis.
    if (sameName(kButtons[i], name)) return PadControl{false, static_cast<int>(i), false};
  }
  // The empty test has to come before back(), which is undefined on an empty view. An axis with no
  // direction, such as "leftx", ends here too.
  if (name.empty() || (name.back() != '+' && name.back() != '-')) return std::nullopt;
  const std::string_view axis = name.substr(0, name.size() - 1);
  for (std::size_t i = 0; i < kAxes.size(); ++i) {
    // "LeftTrigger-" becomes {true, 4, false}. A lone "+" leaves an empty axis name, which matches
    // nothing.
    if (sameName(kAxes[i], axis)) return PadControl{true, static_cast<int>(i), name.back() == '+'};
  }
  return std::nullopt;
}

std::string padControlName(const PadControl& c) {
  if (!c.isAxis) {
    // The index is a plain int that may hold any value, so both ends are checked before it
    // subscripts the table.
    return c.index >= 0 && c.index < padButtonCount ? std::string(kButtons[c.index]) : "";
  }
  if (c.index < 0 || c.index >= padAxisCount) return {};
  return std::string(kAxes[c.index]) + (c.positive ? "+" : "-");
}

}  // namespace hux
