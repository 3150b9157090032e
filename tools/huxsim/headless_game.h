#pragma once
// The game's program on the headless host, wired the way main.cpp wires it on the SDL host: the
// machine, its run-time services, the display, the image readers and the game.

#include <utility>

#include "display/display.h"
#include "game/game.h"
#include "images/picture.h"
#include "images/sprites.h"
#include "platform/headless/headless_host.h"
#include "platform/pc/pc.h"
#include "platform/runtime.h"

namespace hux {

struct HeadlessGame {
  explicit HeadlessGame(HeadlessHost::Options hostOptions = {}, PcConfig pcConfig = {})
      : host(hostOptions), pc(host, std::move(pcConfig)) {}

  HeadlessHost host;
  Pc pc;
  Runtime runtime{pc};
  Display display{runtime};
  Sprites sprites{runtime, display};
  Pictures pictures{runtime, display};
  Game game{runtime, display, sprites, pictures};
};

}  // namespace hux
