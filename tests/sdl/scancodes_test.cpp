// Physical keys of the desktop keyboard as the PC keyboard's make codes.

#include "platform/sdl/scancodes.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/pc/keyboard.h"

namespace hux {
namespace {

// Checks pcKeyFromScancode in two passes: a table of single keys with the code each must give,
// then a loop over the whole alphabet. SDL scancodes name a key's place and not the letter printed
// on it, so the results hold whatever layout the desktop uses.
TEST(Scancodes, EveryKeyTheGameNamesIsWhereAUsKeyboardHasIt) {
  struct Case {
    SDL_Scancode sdl;
    // 0 stands for no PC key, which is what the last rows of the table expect.
    PcKey pc;
  };
  // The letters here are spelled as plain numbers, so they pin the mapping without leaning on
  // keys::letter, which the loop below compares against. The last row, 511, is the highest index
  // below SDL_NUM_SCANCODES.
  for (const Case& c : {
           Case{SDL_SCANCODE_ESCAPE, keys::escape},
           Case{SDL_SCANCODE_1, keys::digit1},
           Case{SDL_SCANCODE_0, keys::digit0},
           Case{SDL_SCANCODE_RETURN, keys::enter},
           Case{SDL_SCANCODE_SPACE, keys::space},
           Case{SDL_SCANCODE_A, 0x1E},
           Case{SDL_SCANCODE_D, 0x20},
           Case{SDL_SCANCODE_M, 0x32},
           Case{SDL_SCANCODE_N, 0x31},
           Case{SDL_SCANCODE_Y, 0x15},
           Case{SDL_SCANCODE_Z, 0x2C},
           Case{SDL_SCANCODE_F1, keys::f1},
           Case{SDL_SCANCODE_F10, keys::f10},
           Case{SDL_SCANCODE_F11, keys::f11},
           Case{SDL_SCANCODE_F12, keys::f12},
           Case{SDL_SCANCODE_LSHIFT, keys::leftShift},
           Case{SDL_SCANCODE_RSHIFT, keys::rightShift},
           Case{SDL_SCANCODE_LCTRL, keys::leftCtrl},
           Case{SDL_SCANCODE_RCTRL, keys::rightCtrl},
           Case{SDL_SCANCODE_LALT, keys::leftAlt},
           Case{SDL_SCANCODE_RALT, keys::rightAlt},
           Case{SDL_SCANCODE_CAPSLOCK, keys::capsLock},
           // The grey keys, and their keypad twins without the prefix.
           Case{SDL_SCANCODE_UP, keys::up},
           Case{SDL_SCANCODE_KP_8, keys::keypad8},
           Case{SDL_SCANCODE_DOWN, keys::down},
           Case{SDL_SCANCODE_KP_2, keys::keypad2},
           Case{SDL_SCANCODE_LEFT, keys::left},
           Case{SDL_SCANCODE_KP_4, keys::keypad4},
           Case{SDL_SCANCODE_RIGHT, keys::right},
           Case{SDL_SCANCODE_KP_6, keys::keypad6},
           Case{SDL_SCANCODE_END, keys::end},
           Case{SDL_SCANCODE_KP_1, keys::keypad1},
           Case{SDL_SCANCODE_INSERT, keys::insert},
           Case{SDL_SCANCODE_KP_0, keys::keypad0},
           Case{SDL_SCANCODE_DELETE, keys::del},
           Case{SDL_SCANCODE_KP_PERIOD, keys::keypadPeriod},
           Case{SDL_SCANCODE_HOME, keys::home},
           Case{SDL_SCANCODE_PAGEDOWN, keys::pageDown},
           Case{SDL_SCANCODE_KP_ENTER, keys::keypadEnter},
           Case{SDL_SCANCODE_KP_DIVIDE, keys::keypadSlash},
           Case{SDL_SCANCODE_KP_MINUS, keys::keypadMinus},
           Case{SDL_SCANCODE_NUMLOCKCLEAR, keys::numLock},
           // Keys a PC keyboard does not have.
           Case{SDL_SCANCODE_PAUSE, 0},
           Case{SDL_SCANCODE_MUTE, 0},
           Case{SDL_SCANCODE_UNKNOWN, 0},
           Case{static_cast<SDL_Scancode>(511), 0},
       }) {
    // EXPECT rather than ASSERT lets the remaining rows run after a mismatch. The name printed is
    // empty for codes SDL has no name for, such as 511.
    EXPECT_EQ(pcKeyFromScancode(c.sdl), c.pc) << SDL_GetScancodeName(c.sdl);
  }
  // SDL numbers A to Z in a row, but make codes follow the keyboard's rows, so no constant offset
  // would do: M is 0x32 and N is 0x31. For 'd' the offset is 3, giving SDL_SCANCODE_D, which the
  // table holds to 0x20.
  for (char ch = 'a'; ch <= 'z'; ++ch) {
    EXPECT_EQ(pcKeyFromScancode(SDL_SCANCODE_A + (ch - 'a')), keys::letter(ch)) << ch;
  }
}

}  // namespace
}  // namespace hux
