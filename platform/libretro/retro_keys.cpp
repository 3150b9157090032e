#include "platform/libretro/retro_keys.h"

#include <libretro.h>

#include <cstring>

#include "platform/pc/keyboard.h"

namespace hux {

namespace {

constexpr PcKey E = kExtended;

struct KeyPlace {
  unsigned retroKey;
  PcKey key;
  const char* name;  // SDL's name of the same key, which the desktop's settings use
};

// Every key but the letters, in the order of the set-1 codes.
constexpr KeyPlace kPlaces[] = {
    {RETROK_ESCAPE, 0x01, "Escape"},
    {RETROK_1, 0x02, "1"},
    {RETROK_2, 0x03, "2"},
    {RETROK_3, 0x04, "3"},
    {RETROK_4, 0x05, "4"},
    {RETROK_5, 0x06, "5"},
    {RETROK_6, 0x07, "6"},
    {RETROK_7, 0x08, "7"},
    {RETROK_8, 0x09, "8"},
    {RETROK_9, 0x0A, "9"},
    {RETROK_0, 0x0B, "0"},
    {RETROK_MINUS, 0x0C, "-"},
    {RETROK_EQUALS, 0x0D, "="},
    {RETROK_BACKSPACE, 0x0E, "Backspace"},
    {RETROK_TAB, 0x0F, "Tab"},
    {RETROK_LEFTBRACKET, 0x1A, "["},
    {RETROK_RIGHTBRACKET, 0x1B, "]"},
    {RETROK_RETURN, 0x1C, "Return"},
    {RETROK_LCTRL, 0x1D, "Left Ctrl"},
    {RETROK_SEMICOLON, 0x27, ";"},
    {RETROK_QUOTE, 0x28, "'"},
    {RETROK_BACKQUOTE, 0x29, "`"},
    {RETROK_LSHIFT, 0x2A, "Left Shift"},
    {RETROK_BACKSLASH, 0x2B, "\\"},
    {RETROK_COMMA, 0x33, ","},
    {RETROK_PERIOD, 0x34, "."},
    {RETROK_SLASH, 0x35, "/"},
    {RETROK_RSHIFT, 0x36, "Right Shift"},
    {RETROK_KP_MULTIPLY, 0x37, "Keypad *"},
    {RETROK_LALT, 0x38, "Left Alt"},
    {RETROK_SPACE, 0x39, "Space"},
    {RETROK_CAPSLOCK, 0x3A, "CapsLock"},
    {RETROK_F1, 0x3B, "F1"},
    {RETROK_F2, 0x3C, "F2"},
    {RETROK_F3, 0x3D, "F3"},
    {RETROK_F4, 0x3E, "F4"},
    {RETROK_F5, 0x3F, "F5"},
    {RETROK_F6, 0x40, "F6"},
    {RETROK_F7, 0x41, "F7"},
    {RETROK_F8, 0x42, "F8"},
    {RETROK_F9, 0x43, "F9"},
    {RETROK_F10, 0x44, "F10"},
    {RETROK_NUMLOCK, 0x45, "Numlock"},
    {RETROK_SCROLLOCK, 0x46, "ScrollLock"},
    {RETROK_KP7, 0x47, "Keypad 7"},
    {RETROK_KP8, 0x48, "Keypad 8"},
    {RETROK_KP9, 0x49, "Keypad 9"},
    {RETROK_KP_MINUS, 0x4A, "Keypad -"},
    {RETROK_KP4, 0x4B, "Keypad 4"},
    {RETROK_KP5, 0x4C, "Keypad 5"},
    {RETROK_KP6, 0x4D, "Keypad 6"},
    {RETROK_KP_PLUS, 0x4E, "Keypad +"},
    {RETROK_KP1, 0x4F, "Keypad 1"},
    {RETROK_KP2, 0x50, "Keypad 2"},
    {RETROK_KP3, 0x51, "Keypad 3"},
    {RETROK_KP0, 0x52, "Keypad 0"},
    {RETROK_KP_PERIOD, 0x53, "Keypad ."},
    {RETROK_LESS, 0x56, "NonUSBackslash"},
    {RETROK_F11, 0x57, "F11"},
    {RETROK_F12, 0x58, "F12"},
    {RETROK_KP_ENTER, E | 0x1C, "Keypad Enter"},
    {RETROK_RCTRL, E | 0x1D, "Right Ctrl"},
    {RETROK_KP_DIVIDE, E | 0x35, "Keypad /"},
    {RETROK_PRINT, E | 0x37, "PrintScreen"},
    {RETROK_RALT, E | 0x38, "Right Alt"},
    {RETROK_HOME, E | 0x47, "Home"},
    {RETROK_UP, E | 0x48, "Up"},
    {RETROK_PAGEUP, E | 0x49, "PageUp"},
    {RETROK_LEFT, E | 0x4B, "Left"},
    {RETROK_RIGHT, E | 0x4D, "Right"},
    {RETROK_END, E | 0x4F, "End"},
    {RETROK_DOWN, E | 0x50, "Down"},
    {RETROK_PAGEDOWN, E | 0x51, "PageDown"},
    {RETROK_INSERT, E | 0x52, "Insert"},
    {RETROK_DELETE, E | 0x53, "Delete"},
    {RETROK_LSUPER, E | 0x5B, "Left GUI"},
    {RETROK_RSUPER, E | 0x5C, "Right GUI"},
    {RETROK_MENU, E | 0x5D, "Application"},
};

}  // namespace

PcKey pcKeyFromRetroKey(unsigned retroKey) {
  if (retroKey >= RETROK_a && retroKey <= RETROK_z) {
    return keys::letter(static_cast<char>('a' + (retroKey - RETROK_a)));
  }
  for (const KeyPlace& p : kPlaces) {
    if (p.retroKey == retroKey) return p.key;
  }
  return 0;
}

unsigned retroKeyNamed(const char* name) {
  // Letters are named by what they type, in either case.
  if (name[0] != 0 && name[1] == 0) {
    const char c = name[0];
    if (c >= 'a' && c <= 'z') return RETROK_a + static_cast<unsigned>(c - 'a');
    if (c >= 'A' && c <= 'Z') return RETROK_a + static_cast<unsigned>(c - 'A');
  }
  for (const KeyPlace& p : kPlaces) {
    if (std::strcmp(p.name, name) == 0) return p.retroKey;
  }
  return 0;
}

const std::vector<PadControl>& padControls() {
  // Select stays unbound: pausing is the frontend's. The stick's directions are the D-pad's.
  static const std::vector<PadControl> table = {
      {RETRO_DEVICE_ID_JOYPAD_UP, keys::up, "Up (climb)"},
      {RETRO_DEVICE_ID_JOYPAD_DOWN, keys::down, "Down (climb down)"},
      {RETRO_DEVICE_ID_JOYPAD_LEFT, keys::left, "Left (walk)"},
      {RETRO_DEVICE_ID_JOYPAD_RIGHT, keys::right, "Right (walk)"},
      {RETRO_DEVICE_ID_JOYPAD_A, keys::insert, "Insert (throw the bomb)"},
      {RETRO_DEVICE_ID_JOYPAD_B, keys::end, "End (crawl on, off)"},
      {RETRO_DEVICE_ID_JOYPAD_START, keys::space, "Space (go on)"},
      {RETRO_DEVICE_ID_JOYPAD_Y, keys::letter('y'), "y (quit)"},
      {RETRO_DEVICE_ID_JOYPAD_X, keys::letter('n'), "n (play again)"},
  };
  return table;
}

}  // namespace hux
