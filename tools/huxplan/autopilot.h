#pragma once
// The autopilot: the real program on the headless host, as huxsim runs it, with every random
// draw 0, and a hand on the keyboard that plans each room ahead on copies of the world and
// types the keys of the plan at the emulated moments it chose. What it typed is a huxsim
// script that plays the same game again.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/headless/headless_host.h"
#include "platform/pc/pc.h"
#include "tools/huxplan/search.h"

namespace hux::plan {

struct ScriptEvent {
  enum class Verb : std::uint8_t { press, release, tap };
  std::int64_t ms = 0;
  Verb verb = Verb::press;
  std::string key;  // as huxsim names it
};

// The lines of a huxsim script for `events`, after a comment line for each of `comments`.
std::string scriptText(const std::vector<ScriptEvent>& events,
                       const std::vector<std::string>& comments);

struct AutopilotOptions {
  std::string data = ".";
  TimeOfDay clock{12, 0, 0, 0};
  SearchOptions search;
  // The run is given up when the program would wait past this emulated moment.
  std::int64_t untilMs = 600'000;
  // Emulated milliseconds from the winning frame to the space on the win picture, and from
  // there to the "y" that answers the question.
  std::int64_t endPauseMs = 3000;
};

// One room's plan, for the log.
struct RoomLog {
  std::int16_t room = 0;
  std::int64_t firstFrame = 0;  // the frame that reads the plan's first key
  std::int64_t frames = 0;
  int bombs = 0;
  std::int64_t framesTried = 0;
  double seconds = 0;
};

struct AutopilotResult {
  std::vector<ScriptEvent> script;
  // Empty when the game was played to its end as planned; else why not.
  std::string failure;
  std::optional<int> exitCode;  // empty when the run was stopped
  std::int64_t frames = 0;      // room-loop frames run
  std::optional<std::int64_t> winFrame;
  double endMs = 0;  // emulated time when the program ended or was stopped
  std::vector<TextLine> lines;
  std::vector<Tone> tones;
  int roomsPlanned = 0;
  std::int64_t framesTried = 0;  // frames stepped on copies
  double planningSeconds = 0;    // wall time spent in the search
  std::int16_t livesAtWin = 0;
  std::vector<RoomLog> rooms;
};

// Plays the game from its start to the win and the farewell: three spaces past the intro
// pictures at 1, 2 and 3 s, the planned keys, then a space on the win picture and "y".
AutopilotResult fly(const AutopilotOptions& options);

}  // namespace hux::plan
