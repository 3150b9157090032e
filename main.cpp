// The game as a player runs it: the program on the emulated PC, shown and heard through SDL2.
// It reads its data files from the current directory, as it did on DOS.

#include "display/display.h"
#include "game/game.h"
#include "images/picture.h"
#include "images/sprites.h"
#include "platform/pc/pc.h"
#include "platform/runtime.h"
#include "platform/sdl/sdl_host.h"

int main() {
  hux::SdlHost host;
  hux::Pc pc(host);
  hux::Runtime runtime(pc);
  hux::Display display(runtime);
  hux::Sprites sprites(runtime, display);
  hux::Pictures pictures(runtime, display);
  hux::Game game(runtime, display, sprites, pictures);
  try {
    game.run();
  } catch (const hux::ProgramExit& e) {
    // Unwinding to here closes the window and the audio device on the way out.
    return e.code;
  }
  return 0;
}
