#pragma once
// SDL's video started for a window that a person can see, and the reason when there can be
// none, for the line under the game's own.

#include <string>

namespace hux {

struct VideoStart {
  // Whether SDL's video is up; SDL_QuitSubSystem(SDL_INIT_VIDEO) ends it.
  bool up = false;
  // The driver that started ("x11", "wayland", ...), or "".
  std::string driver;
  // Why no window can be shown, in one line for the player, or "" when one can.
  std::string problem;
};

// Starts SDL's video; SDL's events must be up. With DISPLAY set and SDL_VIDEODRIVER unset, x11
// is asked for by name first, so that an X server that does not answer is a failure with its
// reason (the X library's words where it had any), not a silent fall back to a stand-in; only
// then does SDL pick as it would (a Wayland desktop with a stale DISPLAY still works). SDL's
// stand-ins (offscreen, dummy) are refused unless SDL_VIDEODRIVER names them: up is then false
// and problem names the stand-in. Nothing SDL or the libraries below it print on the way
// reaches standard error.
VideoStart startVideo();

}  // namespace hux
