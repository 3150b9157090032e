#pragma once
// What every program's command line shares: the PC's start clock and the way a command line is
// read, so that the game, huxsim and huxplan say the same things the same way.

#include <CLI/CLI.hpp>
#include <optional>
#include <string>

#include "platform/pc/pc.h"

namespace hux {

inline constexpr int kUsageExitCode = 64;

// Adds --clock HH:MM:SS.hh, the time of day the PC starts at, to `app`; a time given is stored
// in `clock` as it is read, and a malformed one is a usage error.
void addClockOption(CLI::App& app, std::optional<TimeOfDay>& clock);

// Reads the command line into `app`'s options. Returns the exit code when the program is to end
// at once: 0 after --help or --version (printed), kUsageExitCode after a usage error, told as one
// line "NAME: why" on standard error followed by the help. Returns nothing when it is to run.
std::optional<int> parseCommandLine(CLI::App& app, int argc, char** argv);

}  // namespace hux
