#pragma once
// What a backend gives the emulated PC: a clock to wait on, input, a monitor, a speaker and a
// terminal. The devices in pc/ drive it; nothing here knows the game.

#include <cstdint>
#include <string_view>
#include <vector>

namespace hux {

// Emulated time in nanoseconds since the program started. Every device derives its state from it.
using EmuTime = std::int64_t;

constexpr EmuTime kNsPerMs = 1'000'000;

// A physical key of a US PC keyboard, named by its set-1 make code. Keys that the keyboard sends
// with an E0 prefix (the grey cursor block, right Ctrl and Alt, keypad Enter and slash) carry
// kExtended on top of the code they share with their keypad twin.
using PcKey = std::uint16_t;
constexpr PcKey kExtended = 0x100;

// A rectangle of the 320 x 200 picture, in its pixels.
struct ScreenRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool empty() const { return w <= 0 || h <= 0; }
  bool operator==(const ScreenRect&) const = default;
};

struct InputEvent {
  enum class Kind : std::uint8_t { keyDown, keyUp, quit };
  Kind kind = Kind::keyDown;
  PcKey key = 0;
  EmuTime at = 0;
  // A key-down that the desktop generated itself because the key is held. The emulated keyboard
  // makes its own repeat, so these are dropped.
  bool hostRepeat = false;
  bool operator==(const InputEvent&) const = default;
};

// Thrown by a host when the run must stop without the program ending by itself: the headless
// host's time limit. The program's state stays as it was for whoever inspects it.
struct HostStop {
  EmuTime at = 0;  // the moment the run stopped at
};

class Host {
 public:
  virtual ~Host() = default;

  // Whether a monitor is attached (the video BIOS then reports a VGA) and a speaker can sound.
  virtual bool hasDisplay() const = 0;
  virtual bool hasAudio() const = 0;
  // Whether anything looks at the monitor's pictures. A host with a display that answers no
  // (one that only plays the program through) is given none, and the PC spares itself finding
  // out what changed.
  virtual bool watchesPictures() const { return hasDisplay(); }

  // Lets the emulated moment `until` come: the real-time host sleeps while it serves its window
  // and devices, the headless host jumps. It may return before `until` when input arrives; the
  // events are appended to `events`, each stamped with a time in [from, returned moment], in
  // order. Returns the moment reached, never less than `from`.
  virtual EmuTime idle(EmuTime from, EmuTime until, std::vector<InputEvent>& events) = 0;

  // The monitor shows a new picture from `at` on: 320 x 200 colour numbers, row after row, and
  // the DAC's 256 entries of three 6-bit intensities. Called only in the 320 x 200 mode, and only
  // when the frame buffer or the DAC changed since the last call. `changed` bounds the pixels
  // that differ from the last picture presented; it is the whole picture for the first picture
  // of a mode and whenever the DAC changed. `pixels` and `dac` stay valid and unchanged until
  // the next present() or videoMode(), so a host may keep them for redrawing instead of copying.
  // Must not block the clock; a real-time host whose clock runs ahead of the real one while the
  // program waits holds the picture here until its real moment comes.
  virtual void present(EmuTime at, const std::uint8_t* pixels, const std::uint8_t* dac,
                       const ScreenRect& changed) = 0;

  // The video mode changed at `at`: 0x13 graphics, 0x03 text (the monitor goes dark).
  virtual void videoMode(EmuTime at, std::uint8_t mode) = 0;

  // The speaker from `at` on: a square wave of 1,193,182 Hz / `divisor` from timer 2, or silence
  // when `divisor` is 0. A timer divisor of 0 arrives here as 65,536.
  virtual void speaker(EmuTime at, std::uint32_t divisor) = 0;

  // A line written to the terminal: standard output, or standard error for error lines.
  virtual void textLine(std::string_view line, bool error) = 0;
};

}  // namespace hux
