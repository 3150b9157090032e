// huxplan: plays the whole game on the headless host, room by room, planning each room's keys
// ahead on copies of the world, and writes the keys as a huxsim script that wins the game when
// played with --random 0 on the same clock. Before it writes the script it plays it again from
// its text and checks the win.
//   huxplan [--data DIR] [--clock HH:MM:SS.hh] [--beam N] [--until-ms N] > win.script

#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <stdexcept>
#include <string>

#include "platform/demo/script.h"
#include "program/command_line.h"
#include "tools/huxplan/autopilot.h"
#include "tools/huxplan/replay.h"

namespace hux::plan {
namespace {

void addOptions(CLI::App& app, AutopilotOptions& o, std::optional<TimeOfDay>& clock,
                bool& verbose) {
  app.add_option("--data", o.data, "The folder of the game's data files")->option_text("DIR");
  addClockOption(app, clock);
  app.add_option("--beam", o.search.beamWidth, "How many plans each room search keeps")
      ->option_text("N")
      ->check(CLI::PositiveNumber);
  app.add_option("--until-ms", o.untilMs, "Give up at this emulated moment")->option_text("N");
  app.add_flag("--verbose", verbose, "Tell how each room was planned on standard error");
}

int run(const AutopilotOptions& options, const std::string& clockText, bool verbose) {
  auto started = std::chrono::steady_clock::now();
  AutopilotResult r = fly(options);
  double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  if (verbose) {
    for (const RoomLog& l : r.rooms) {
      std::fprintf(
          stderr, "room %2d: from frame %5lld, %4lld frames, %d bombs; %lld tried in %.2f s\n",
          int{l.room}, static_cast<long long>(l.firstFrame), static_cast<long long>(l.frames),
          l.bombs, static_cast<long long>(l.framesTried), l.seconds);
    }
  }
  if (!r.failure.empty()) {
    std::cerr << "huxplan: " << r.failure << " (frame " << r.frames << ", " << r.endMs << " ms)\n";
    return 1;
  }
  std::string text = scriptText(
      r.script, {"Written by huxplan: the whole game, won from room 1 to the top of room 15.",
                 "Play it with huxsim --random 0 --clock " + clockText + "."});
  ReplayOutcome again = replay(text, options.data, options.clock, options.untilMs);
  std::string problems = winProblems(again);
  if (again.frames != r.frames) {
    problems += (problems.empty() ? "" : "; ") + std::string("played again it ran ") +
                std::to_string(again.frames) + " frames, not " + std::to_string(r.frames);
  }
  if (!problems.empty()) {
    std::cerr << "huxplan: the script does not win when played again: " << problems << '\n';
    return 1;
  }
  double winMs = 0;
  for (const Tone& t : again.tones) {
    if (t.hz == 900) winMs = static_cast<double>(t.start) / kNsPerMs;
  }
  std::cout << text;
  std::fprintf(stderr,
               "huxplan: won in %lld frames (%d rooms planned), the win at %.2f s emulated, "
               "the program ends at %.2f s with %d lives; %lld frames tried in %.2f s of "
               "search, %.2f s in all\n",
               static_cast<long long>(*r.winFrame), r.roomsPlanned, winMs / 1000,
               again.endMs / 1000, int{r.livesAtWin}, static_cast<long long>(r.framesTried),
               r.planningSeconds, wall);
  return 0;
}

}  // namespace
}  // namespace hux::plan

int main(int argc, char** argv) {
  using namespace hux::plan;
  CLI::App app{"huxplan: plans a winning game and writes it as a huxsim script on standard output",
               "huxplan"};
  AutopilotOptions options;
  std::optional<hux::TimeOfDay> clock;
  bool verbose = false;
  addOptions(app, options, clock, verbose);
  if (auto code = hux::parseCommandLine(app, argc, argv)) return *code;
  if (clock) options.clock = *clock;
  try {
    return run(options, hux::demo::formatClock(options.clock), verbose);
  } catch (const std::exception& e) {
    std::cerr << "huxplan: " << e.what() << '\n';
    return 1;
  }
}
