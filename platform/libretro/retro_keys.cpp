/*
 * Maps libretro's key codes and pad controls to PC keys through one shared set of default
 * bindings. A keyboard code is first turned into a place on the keyboard, then looked up together
 * with the character it types. Pad buttons and stick directions go to the bindings directly, and
 * the buttons that stand for a PC key are gathered once into a table. In all the lookups for keys
 * and buttons, 0 means that there is no PC key.
 */
#include "platform/libretro/retro_keys.h"

#include <libretro.h>

#include "platform/pc/keyboard.h"
#include "platform/player/bindings.h"

namespace hux {

namespace {

// Sets apart keys that share a set-1 code: Return is 0x1C and the keypad's Enter is E | 0x1C.
constexpr PcKey E = kExtended;

// Built at the first call and kept, so every lookup sees the same defaults and the table in
// padControls() cannot drift from them.
const Bindings& bindings() {
  static const Bindings defaults;
  return defaults;
}

struct KeyPlace {
  unsigned retroKey;
  HostKey place;
};

// Every key but the letters, in the order of the set-1 codes.
constexpr KeyPlace kPlaces[] = {
    {RETROK_ESCAPE, 0x01},
    {RETROK_1, 0x02},
    {RETROK_2, 0x03},
    {RETROK_3, 0x04},
    {RETROK_4, 0x05},
    {RETROK_5, 0x06},
    {RETROK_6, 0x07},
    {RETROK_7, 0x08},
    {RETROK_8, 0x09},
    {RETROK_9, 0x0A},
    {RETROK_0, 0x0B},
    {RETROK_MINUS, 0x0C},
    {RETROK_EQUALS, 0x0D},
    {RETROK_BACKSPACE, 0x0E},
    {RETROK_TAB, 0x0F},
    {RETROK_LEFTBRACKET, 0x1A},
    {RETROK_RIGHTBRACKET, 0x1B},
    {RETROK_RETURN, 0x1C},
    {RETROK_LCTRL, 0x1D},
    {RETROK_SEMICOLON, 0x27},
    {RETROK_QUOTE, 0x28},
    {RETROK_BACKQUOTE, 0x29},
    {RETROK_LSHIFT, 0x2A},
    {RETROK_BACKSLASH, 0x2B},
    {RETROK_COMMA, 0x33},
    {RETROK_PERIOD, 0x34},
    {RETROK_SLASH, 0x35},
    {RETROK_RSHIFT, 0x36},
    {RETROK_KP_MULTIPLY, 0x37},
    {RETROK_LALT, 0x38},
    {RETROK_SPACE, 0x39},
    {RETROK_CAPSLOCK, 0x3A},
    {RETROK_F1, 0x3B},
    {RETROK_F2, 0x3C},
    {RETROK_F3, 0x3D},
    {RETROK_F4, 0x3E},
    {RETROK_F5, 0x3F},
    {RETROK_F6, 0x40},
    {RETROK_F7, 0x41},
    {RETROK_F8, 0x42},
    {RETROK_F9, 0x43},
    {RETROK_F10, 0x44},
    {RETROK_NUMLOCK, 0x45},
    {RETROK_SCROLLOCK, 0x46},
    {RETROK_KP7, 0x47},
    {RETROK_KP8, 0x48},
    {RETROK_KP9, 0x49},
    {RETROK_KP_MINUS, 0x4A},
    {RETROK_KP4, 0x4B},
    {RETROK_KP5, 0x4C},
    {RETROK_KP6, 0x4D},
    {RETROK_KP_PLUS, 0x4E},
    {RETROK_KP1, 0x4F},
    {RETROK_KP2, 0x50},
    {RETROK_KP3, 0x51},
    {RETROK_KP0, 0x52},
    {RETROK_KP_PERIOD, 0x53},
    {RETROK_LESS, 0x56},
    {RETROK_F11, 0x57},
    {RETROK_F12, 0x58},
    {RETROK_KP_ENTER, E | 0x1C},
    {RETROK_RCTRL, E | 0x1D},
    {RETROK_KP_DIVIDE, E | 0x35},
    {RETROK_PRINT, E | 0x37},
    {RETROK_RALT, E | 0x38},
    {RETROK_HOME, E | 0x47},
    {RETROK_UP, E | 0x48},
    {RETROK_PAGEUP, E | 0x49},
    {RETROK_LEFT, E | 0x4B},
    {RETROK_RIGHT, E | 0x4D},
    {RETROK_END, E | 0x4F},
    {RETROK_DOWN, E | 0x50},
    {RETROK_PAGEDOWN, E | 0x51},
    {RETROK_INSERT, E | 0x52},
    {RETROK_DELETE, E | 0x53},
    {RETROK_LSUPER, E | 0x5B},
    {RETROK_RSUPER, E | 0x5C},
    {RETROK_MENU, E | 0x5D},
    {RETROK_PAUSE, kPauseKey},
};

// What a key types, for the keys that are found by it.
char typedBy(unsigned retroKey) {
  // libretro's codes for letters and digits are their ASCII values, so the cast gives the
  // character itself: RETROK_a is 97, 'a'. The keypad's digits have codes of their own and type
  // nothing here, so they are looked up by place alone.
  if (retroKey >= RETROK_a && retroKey <= RETROK_z) return static_cast<char>(retroKey);
  if (retroKey >= RETROK_0 && retroKey <= RETROK_9) return static_cast<char>(retroKey);
  return 0;
}

}  // namespace

// Letters are answered before the table, which has none of them. The table is searched from the
// top, and a code in neither gives 0.
HostKey placeOfRetroKey(unsigned retroKey) {
  if (retroKey >= RETROK_a && retroKey <= RETROK_z) {
    return keys::letter(static_cast<char>(retroKey));
  }
  for (const KeyPlace& p : kPlaces) {
    if (p.retroKey == retroKey) return p.place;
  }
  return 0;
}

// Having a place is not enough: Escape has place 0x01, but where the bindings give it no PC key
// the answer is still 0. The typed character goes along with the place so that a letter or digit
// can be found by what it types.
PcKey pcKeyFromRetroKey(unsigned retroKey) {
  const HostKey place = placeOfRetroKey(retroKey);
  if (place == 0) return 0;
  return bindings().forKey(place, typedBy(retroKey)).key;
}

const std::vector<RetroPadControl>& padControls() {
  // Filled once, at the first call, so the reference stays good for the rest of the program. The
  // order of the rows below is the order RetroInput::read() polls the pad in, so changing it
  // changes the sequence of inputs a frontend records.
  static const std::vector<RetroPadControl> table = [] {
    const struct {
      unsigned id;
      int button;
    } controls[] = {
        {RETRO_DEVICE_ID_JOYPAD_UP, padDpUp},     {RETRO_DEVICE_ID_JOYPAD_DOWN, padDpDown},
        {RETRO_DEVICE_ID_JOYPAD_LEFT, padDpLeft}, {RETRO_DEVICE_ID_JOYPAD_RIGHT, padDpRight},
        {RETRO_DEVICE_ID_JOYPAD_A, padA},         {RETRO_DEVICE_ID_JOYPAD_B, padB},
        {RETRO_DEVICE_ID_JOYPAD_START, padStart}, {RETRO_DEVICE_ID_JOYPAD_Y, padY},
        {RETRO_DEVICE_ID_JOYPAD_X, padX},         {RETRO_DEVICE_ID_JOYPAD_SELECT, padBack},
    };
    // The text follows the key, not the button, so a changed binding brings its own description.
    // Only string literals are returned, which is why the table can keep bare pointers.
    auto describe = [](PcKey key) -> const char* {
      switch (key) {
        case keys::up:
          return "Up (climb)";
        case keys::down:
          return "Down (climb down)";
        case keys::left:
          return "Left (walk)";
        case keys::right:
          return "Right (walk)";
        case keys::insert:
          return "Insert (throw the bomb)";
        case keys::end:
          return "End (crawl on, off)";
        case keys::space:
          return "Space (go on)";
        default:
          return key == keys::letter('y')   ? "y (quit)"
                 : key == keys::letter('n') ? "n (play again)"
                                            : "a key";
      }
    };
    std::vector<RetroPadControl> out;
    for (const auto& c : controls) {
      // Only what stands for a PC key: Select, the desktop pad's pause, is the frontend's.
      const PcKey key = bindings().forButton(c.button).key;
      if (key != 0) out.push_back({c.id, key, describe(key)});
    }
    return out;
  }();
  return table;
}

PcKey stickKey(unsigned axisId, bool positive) {
  // An id other than X counts as Y. Each axis has two keys, picked by the direction of the push.
  return bindings().forAxis(axisId == RETRO_DEVICE_ID_ANALOG_X ? padLeftX : padLeftY, positive).key;
}

}  // namespace hux
