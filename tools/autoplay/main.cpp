// huxplan: plays the whole game on the headless host, room by room, planning each room's keys
// ahead on copies of the world, and writes the keys as a huxsim script that wins the game when
// played with --random 0 on the same clock. Before it writes the script it plays it again from
// its text and checks the win.
//   huxplan [--data DIR] [--clock HH:MM:SS.hh] [--beam N] [--until-ms N] > win.script

#include <charconv>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "tools/autoplay/autopilot.h"
#include "tools/autoplay/replay.h"
#include "tools/huxsim/args.h"

namespace hux::autoplay {
namespace {

using sim::number;
using sim::parseClock;
using sim::UsageError;

// Printed on standard output for --help, and on standard error after the message when the command
// line is wrong, so a script file never receives it as part of an error.
constexpr const char* kUsage =
    "usage: huxplan [--data DIR] [--clock HH:MM:SS.hh] [--beam N] [--until-ms N] [--verbose]\n"
    "               > FILE\n";

// Options not given leave `o`, `clockText` and `verbose` as they were. The caller's starting
// `clockText` must therefore name the same time as the default of `o.clock`, because the text goes
// into the script's header while the parsed value drives the game.
AutopilotOptions parseArgs(int argc, char** argv, std::string& clockText, bool& verbose) {
  AutopilotOptions o;
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    // Moves `i` on to the value, so the loop does not take it for an option next; as the last
    // argument an option has no value and throws.
    auto next = [&]() -> std::string_view {
      if (i + 1 >= argc) throw UsageError{std::string(a) + " needs a value"};
      return argv[++i];
    };
    if (a == "--data") {
      o.data = next();
    } else if (a == "--clock") {
      clockText = next();
      o.clock = parseClock(clockText);
    } else if (a == "--beam") {
      o.search.beamWidth = number<int>(next(), "--beam");
      if (o.search.beamWidth < 1) throw UsageError{"--beam must be at least 1"};
    } else if (a == "--until-ms") {
      o.untilMs = number<std::int64_t>(next(), "--until-ms");
    } else if (a == "--verbose") {
      verbose = true;
    } else if (a == "--help" || a == "-h") {
      std::cout << kUsage;
      std::exit(0);
    } else {
      throw UsageError{"unknown argument: " + std::string(a)};
    }
  }
  return o;
}

int run(int argc, char** argv) {
  std::string clockText = "12:00:00.00";
  bool verbose = false;
  AutopilotOptions options = parseArgs(argc, argv, clockText, verbose);
  auto started = std::chrono::steady_clock::now();
  AutopilotResult r = fly(options);
  // Measured before the replay, so "in all" covers the flight with its planning but not the second
  // run.
  double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  if (verbose) {
    for (const RoomLog& l : r.rooms) {
      std::fprintf(
          stderr, "room %2d: from frame %5lld, %4lld frames, %d bombs; %lld tried in %.2f s\n",
          int{l.room}, static_cast<long long>(l.firstFrame), static_cast<long long>(l.frames),
          l.bombs, static_cast<long long>(l.framesTried), l.seconds);
    }
  }
  // The summary at the end dereferences `r.winFrame`, so a result without a failure must hold one.
  if (!r.failure.empty()) {
    std::cerr << "huxplan: " << r.failure << " (frame " << r.frames << ", " << r.endMs << " ms)\n";
    return 1;
  }
  std::string text = scriptText(
      r.script, {"Written by huxplan: the whole game, won from room 1 to the top of room 15.",
                 "Play it with huxsim --random 0 --clock " + clockText + "."});
  // Data, clock and time limit are those of the flight, so that the two runs can be compared.
  ReplayOutcome again = replay(text, options.data, options.clock, options.untilMs);
  std::string problems = winProblems(again);
  // A replay that wins in another number of frames is refused too: it did not follow the run that
  // was planned.
  if (again.frames != r.frames) {
    problems += (problems.empty() ? "" : "; ") + std::string("played again it ran ") +
                std::to_string(again.frames) + " frames, not " + std::to_string(r.frames);
  }
  if (!problems.empty()) {
    std::cerr << "huxplan: the script does not win when played again: " << problems << '\n';
    return 1;
  }
  // Each match overwrites the one before, so the last 900 Hz tone counts. A start of
  // 42,500,000,000 ns becomes 42500 ms here and prints as 42.50 s.
  double winMs = 0;
  for (const Tone& t : again.tones) {
    if (t.hz == 900) winMs = static_cast<double>(t.start) / kNsPerMs;
  }
  // Standard output gets the script only after every check has passed; logs and errors go to
  // standard error, so a redirected file holds nothing else.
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
}  // namespace hux::autoplay

// Exit codes: 0 for a checked win or --help, 64 for a bad command line, 1 for a failed plan, a
// failed replay or another exception.
int main(int argc, char** argv) {
  try {
    return hux::autoplay::run(argc, argv);
  } catch (const hux::sim::UsageError& e) {
    std::cerr << "huxplan: " << e.message << '\n' << hux::autoplay::kUsage;
    return 64;
  } catch (const std::exception& e) {
    std::cerr << "huxplan: " << e.what() << '\n';
    return 1;
  }
}
