#pragma once
// A script played again from its text, on a fresh headless PC exactly as huxsim plays it, so
// that the autopilot hands out only a script that it has seen win.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/headless/headless_host.h"
#include "platform/pc/pc.h"

namespace hux::plan {

struct ReplayOutcome {
  std::optional<int> exitCode;  // empty when the run was stopped
  std::int64_t frames = 0;      // room-loop frames run
  double endMs = 0;
  bool gameWon = false;
  std::vector<TextLine> lines;
  std::vector<Tone> tones;
};

// Runs the program on the data in `data` with the events of `script` (huxsim's script text),
// every random draw 0, the clock starting at `clock`, until it ends or `untilMs` passes.
// Throws std::runtime_error for a script that does not parse.
ReplayOutcome replay(const std::string& script, const std::string& data, TimeOfDay clock,
                     std::int64_t untilMs);

// What is wrong with `o` as the end of a won game: the 900 Hz tone of the win, the farewell as
// the last line and exit code 0. Empty when nothing is.
std::string winProblems(const ReplayOutcome& o);

}  // namespace hux::plan
