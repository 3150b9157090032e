/*
 * Opens SDL game controllers as they appear and translates their events into button, axis and gone
 * events. pads_ maps SDL's instance id to the open controller and owns it: handle() adds and
 * removes entries, and the destructor closes what remains. The result of handle() says whether the
 * event was a controller event, even when nothing was appended to out.
 */
#include "platform/sdl/gamepad.h"

#include <SDL.h>

#include "platform/player/key_names.h"

namespace hux {

namespace {

constexpr bool same(int sdl, int ours) {
  return sdl == ours;
}

}  // namespace

// The player's side numbers a pad's controls as SDL does.
static_assert(same(SDL_CONTROLLER_BUTTON_A, padA) && same(SDL_CONTROLLER_BUTTON_Y, padY) &&
              same(SDL_CONTROLLER_BUTTON_BACK, padBack) &&
              same(SDL_CONTROLLER_BUTTON_START, padStart) &&
              same(SDL_CONTROLLER_BUTTON_DPAD_UP, padDpUp) &&
              same(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, padDpRight) &&
              same(SDL_CONTROLLER_BUTTON_TOUCHPAD, padTouchpad) &&
              same(SDL_CONTROLLER_BUTTON_MAX, padButtonCount));
static_assert(same(SDL_CONTROLLER_AXIS_LEFTX, padLeftX) &&
              same(SDL_CONTROLLER_AXIS_RIGHTY, padRightY) &&
              same(SDL_CONTROLLER_AXIS_TRIGGERLEFT, padLeftTrigger) &&
              same(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, padRightTrigger) &&
              same(SDL_CONTROLLER_AXIS_MAX, padAxisCount));

std::unique_ptr<Gamepads> Gamepads::open() {
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return nullptr;
  // make_unique cannot reach the private constructor.
  return std::unique_ptr<Gamepads>(new Gamepads());
}

Gamepads::~Gamepads() {
  // Controllers must be closed while the subsystem still runs, so this comes before the quit.
  for (auto& [id, controller] : pads_) SDL_GameControllerClose(controller);
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

bool Gamepads::handle(const SDL_Event& e, std::vector<Event>& out) {
  switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED: {
      // `which` is the device's index here, and its instance id everywhere else.
      SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which);
      if (!c) return true;
      const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
      // Opening a pad that is already open returns the same controller with its reference count
      // raised; closing it once drops that extra reference and leaves the stored one valid.
      if (pads_.count(id)) {
        SDL_GameControllerClose(c);  // announced twice: at the start and as it was plugged in
      } else {
        pads_[id] = c;
      }
      return true;
    }
    case SDL_CONTROLLERDEVICEREMOVED: {
      auto it = pads_.find(e.cdevice.which);
      if (it == pads_.end()) return true;
      // Carries the same id as the pad's button and axis events, so the receiver can match them.
      out.push_back({Event::Kind::gone, e.cdevice.which});
      SDL_GameControllerClose(it->second);
      pads_.erase(it);
      return true;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      // Events from a pad that is not in pads_ are dropped but still count as taken.
      if (pads_.count(e.cbutton.which)) {
        out.push_back({Event::Kind::button, e.cbutton.which, e.cbutton.button,
                       e.type == SDL_CONTROLLERBUTTONDOWN ? 1 : 0});
      }
      return true;
    case SDL_CONTROLLERAXISMOTION:
      if (pads_.count(e.caxis.which)) {
        out.push_back({Event::Kind::axis, e.caxis.which, e.caxis.axis, e.caxis.value});
      }
      return true;
    case SDL_CONTROLLERDEVICEREMAPPED:
      return true;
    default:
      return false;
  }
}

}  // namespace hux
