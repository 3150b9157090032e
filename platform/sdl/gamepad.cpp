#include "platform/sdl/gamepad.h"

#include <SDL.h>

#include "platform/sdl/key_router.h"

namespace hux {

namespace {

// A pad's controls as the key router's sources: its buttons by SDL's numbers, then two
// directions for each axis.
constexpr int kFirstAxisControl = 32;

std::uint32_t axisSource(SDL_JoystickID pad, int axis, bool positive) {
  return KeyRouter::padSource(pad, kFirstAxisControl + axis * 2 + (positive ? 1 : 0));
}

}  // namespace

std::unique_ptr<Gamepads> Gamepads::open() {
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return nullptr;
  return std::unique_ptr<Gamepads>(new Gamepads());
}

Gamepads::~Gamepads() {
  for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad.controller);
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void Gamepads::release(Pad& pad, std::uint32_t source, std::vector<Control>& out) {
  auto it = pad.held.find(source);
  if (it == pad.held.end()) return;
  out.push_back({source, it->second, false});
  pad.held.erase(it);
}

bool Gamepads::handle(const SDL_Event& e, const Bindings& bindings, std::vector<Control>& out) {
  switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED: {
      // `which` is the device's index here, and its instance id everywhere else.
      SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which);
      if (!c) return true;
      const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
      if (pads_.count(id)) {
        SDL_GameControllerClose(c);  // announced twice: at the start and as it was plugged in
      } else {
        pads_[id].controller = c;
      }
      return true;
    }
    case SDL_CONTROLLERDEVICEREMOVED: {
      auto it = pads_.find(e.cdevice.which);
      if (it == pads_.end()) return true;
      Pad& pad = it->second;
      while (!pad.held.empty()) release(pad, pad.held.begin()->first, out);
      SDL_GameControllerClose(pad.controller);
      pads_.erase(it);
      return true;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      auto it = pads_.find(e.cbutton.which);
      if (it == pads_.end()) return true;
      Pad& pad = it->second;
      const std::uint32_t source = KeyRouter::padSource(e.cbutton.which, e.cbutton.button);
      if (e.type == SDL_CONTROLLERBUTTONUP) {
        release(pad, source, out);
      } else if (!pad.held.count(source)) {
        const Target t = bindings.forButton(e.cbutton.button);
        pad.held[source] = t;
        out.push_back({source, t, true});
      }
      return true;
    }
    case SDL_CONTROLLERAXISMOTION: {
      auto it = pads_.find(e.caxis.which);
      if (it == pads_.end()) return true;
      Pad& pad = it->second;
      AxisDirections::Change changes[2];
      const int n = pad.axes[e.caxis.axis].move(e.caxis.value, changes);
      for (int i = 0; i < n; ++i) {
        const std::uint32_t source = axisSource(e.caxis.which, e.caxis.axis, changes[i].positive);
        if (!changes[i].down) {
          release(pad, source, out);
        } else {
          const Target t = bindings.forAxis(e.caxis.axis, changes[i].positive);
          pad.held[source] = t;
          out.push_back({source, t, true});
        }
      }
      return true;
    }
    case SDL_CONTROLLERDEVICEREMAPPED:
      return true;
    default:
      return false;
  }
}

}  // namespace hux
