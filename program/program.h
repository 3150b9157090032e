#pragma once
// The one wiring of the game's program: the emulated PC, its run-time services, the display, the
// image readers and the game, on whichever host a program picks. Every program and test that
// runs the game builds it through here, so what they run is what a player runs.

#include <utility>

#include "display/display.h"
#include "game/game.h"
#include "images/picture.h"
#include "images/sprites.h"
#include "platform/pc/pc.h"
#include "platform/runtime.h"

namespace hux {

struct Program {
  explicit Program(Host& host, PcConfig config = {}) : pc(host, std::move(config)) {}
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // Runs the program from its entry until it ends, and returns its exit code. A HostStop from
  // the host passes through to the caller.
  int run();
  // The same from the frame a restored snapshot begins (Game::resume).
  int resume();

  Pc pc;
  Runtime runtime{pc};
  Display display{runtime};
  Sprites sprites{runtime, display};
  Pictures pictures{runtime, display};
  Game game{runtime, display, sprites, pictures};
};

// The desktop's local time of day now, to the hundredth: what a PC's clock holds when it starts,
// so that the trains, drawn from a generator seeded by the time, come at other moments each time
// the game is played. Tools and tests start at a fixed time instead, to play the same each run.
TimeOfDay localTimeOfDay();

}  // namespace hux
