#pragma once
// The state of a game in the page, in the JSON that huxsim --state writes, so that a test of the
// page reads it as a scenario test reads huxsim's.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/web/web_host.h"
#include "program/program.h"

namespace hux::web {

// `frames`: the frames played so far; `exitCode`: the program's, once it ended; `at`: the
// emulated moment of the state.
std::string stateJson(const Program& program, const WebHost& host, std::int64_t frames,
                      std::optional<int> exitCode, EmuTime at);

}  // namespace hux::web
