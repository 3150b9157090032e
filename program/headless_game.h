#pragma once
// The game's program on the headless host: the host and the program wired on it, for huxsim,
// huxplan, the tests and the benchmarks.

#include <utility>

#include "platform/headless/headless_host.h"
#include "program/program.h"

namespace hux {

struct HeadlessGame {
  explicit HeadlessGame(HeadlessHost::Options hostOptions = {}, PcConfig pcConfig = {})
      : host(hostOptions), program(host, std::move(pcConfig)) {}

  HeadlessHost host;
  Program program;
  // The parts by name, as the tools and tests reach them.
  Pc& pc = program.pc;
  Runtime& runtime = program.runtime;
  Display& display = program.display;
  Sprites& sprites = program.sprites;
  Pictures& pictures = program.pictures;
  Game& game = program.game;
};

}  // namespace hux
