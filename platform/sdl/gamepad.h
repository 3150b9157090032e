#pragma once
// Gamepads through SDL's game controllers, whatever their make: their buttons and axes, as the
// player's side names them. Pads come and go while the game runs; one that goes away is told,
// so that it lets go of all it held.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

union SDL_Event;
struct _SDL_GameController;

namespace hux {

class Gamepads {
 public:
  // A button of pad `pad` went down (value 1) or up (0), an axis moved to `value`, or the pad
  // went away. Buttons and axes are numbered as PadButton and PadAxis.
  struct Event {
    enum class Kind : std::uint8_t { button, axis, gone };
    Kind kind;
    int pad;
    int index = 0;
    int value = 0;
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

  // Takes `e` if it is about a game controller: a pad plugged in is opened, and what a pad
  // did is appended to `out`.
  bool handle(const SDL_Event& e, std::vector<Event>& out);

 private:
  Gamepads() = default;
  std::map<std::int32_t, _SDL_GameController*> pads_;  // by SDL's instance id
};

}  // namespace hux
