#pragma once
// Gamepads through SDL's game controllers, whatever their make: buttons, and the directions of
// the sticks and triggers, become controls that go down and up, to be routed with the desktop's
// keys. Pads come and go while the game runs; one that goes away lets go of all it held.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "platform/sdl/bindings.h"

union SDL_Event;
struct _SDL_GameController;

namespace hux {

// One axis of a stick (or a trigger) as two directions, each down or up. A direction goes down
// when the axis is pushed past half way and up only when it comes back inside the dead zone, a
// quarter of the way: a stick resting near either mark, or one worn and never quite centred,
// neither chatters nor walks on its own.
class AxisDirections {
 public:
  static constexpr int kPress = 16384, kRelease = 8192;

  struct Change {
    bool positive;  // the direction towards the axis's positive end
    bool down;
    bool operator==(const Change&) const = default;
  };

  // The axis is at `value` (-32768 .. 32767) now: the changes that makes, a direction let go
  // before the opposite one goes down. Returns how many of `out` it filled (0 to 2).
  int move(int value, Change out[2]) {
    int n = 0;
    for (bool positive : {false, true}) {
      bool& held = positive ? positive_ : negative_;
      const int v = positive ? value : -value;
      if (held && v < kRelease) {
        held = false;
        out[n++] = {positive, false};
      }
    }
    for (bool positive : {false, true}) {
      bool& held = positive ? positive_ : negative_;
      const int v = positive ? value : -value;
      if (!held && v > kPress) {
        held = true;
        out[n++] = {positive, true};
      }
    }
    return n;
  }

  bool down(bool positive) const { return positive ? positive_ : negative_; }

 private:
  bool negative_ = false, positive_ = false;
};

class Gamepads {
 public:
  // A control of a pad went down or up. `source` names the control on its pad for the key
  // router; `target` is what the bindings make of it (on the way up too).
  struct Control {
    std::uint32_t source;
    Target target;
    bool down;
  };

  // Starts SDL's game controllers; nothing without them. The pads already plugged in announce
  // themselves as new ones.
  static std::unique_ptr<Gamepads> open();
  ~Gamepads();
  Gamepads(const Gamepads&) = delete;
  Gamepads& operator=(const Gamepads&) = delete;

  // Whether a pad is open: SDL reads pads only as it is asked for news, which must then be
  // often.
  bool any() const { return !pads_.empty(); }

  // Takes `e` if it is about a game controller: a pad plugged in is opened, one pulled out lets
  // go of every control it held, and buttons and axes append what they moved to `out`.
  bool handle(const SDL_Event& e, const Bindings& bindings, std::vector<Control>& out);

 private:
  Gamepads() = default;
  struct Pad {
    _SDL_GameController* controller = nullptr;
    std::map<int, AxisDirections> axes;
    std::map<std::uint32_t, Target> held;  // controls down, and what they stood for
  };
  void release(Pad& pad, std::uint32_t source, std::vector<Control>& out);

  std::map<std::int32_t, Pad> pads_;  // by SDL's instance id
};

}  // namespace hux
