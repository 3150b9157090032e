// The game as a player runs it: the program on the emulated PC, shown and heard through SDL2.
// It reads its data files from the current directory, as it did on DOS.

#include "platform/sdl/sdl_host.h"
#include "program/program.h"

int main() {
  hux::SdlHost host;
  hux::Program program(host);
  // Returning from here closes the window and the audio device on the way out.
  return program.run();
}
