/*
 * Runs a key script against a newly built headless game and judges how the run ended. The whole
 * script is parsed and scheduled before the game starts; the exit or the time limit then comes
 * back as an exception, after which the outcome is collected. The judging reads that outcome alone
 * and needs no game.
 */
#include "tools/huxplan/replay.h"

#include <memory>
#include <stdexcept>

#include "game/constants.h"
#include "game/game.h"
#include "platform/demo/script.h"
#include "program/headless_game.h"

namespace hux::plan {

namespace {

// The game as huxsim runs it, with every random draw 0.
struct ReplayGame : HeadlessGame {
  ReplayGame(const std::string& data, TimeOfDay clock, std::int64_t untilMs)
      : HeadlessGame({.display = true, .audio = true, .stopAt = untilMs * kNsPerMs},
                     {.fileSystem = std::make_shared<PosixFileSystem>(data), .startTime = clock}) {
    runtime.setRandomDraws({0});
  }
};

}  // namespace

ReplayOutcome replay(const std::string& script, const std::string& data, TimeOfDay clock,
                     std::int64_t untilMs) {
  std::vector<InputEvent> events;
  try {
    // Parsed before the game is built; a script error is rethrown as a standard exception that
    // keeps its line number.
    events = demo::parseScript(script, Game::kVersion).events;
  } catch (const demo::ScriptError& e) {
    throw std::runtime_error("script line " + std::to_string(e.line) + ": " + e.message);
  }
  auto m = std::make_unique<ReplayGame>(data, clock, untilMs);
  for (const InputEvent& e : events) m->host.schedule(e);
  ReplayOutcome o;
  m->game.afterFrame = [&] { ++o.frames; };
  try {
    m->game.run();
  } catch (const ProgramExit& e) {
    o.exitCode = e.code;
    o.endMs = static_cast<double>(m->pc.now()) / kNsPerMs;
  } catch (const HostStop& s) {
    // `exitCode` stays empty here, which is how a stopped run is told from one that exited.
    o.endMs = static_cast<double>(s.at) / kNsPerMs;
  }
  o.gameWon = m->game.world.gameWon;
  o.lines = m->host.lines();
  o.tones = m->host.tones();
  return o;
}

std::string winProblems(const ReplayOutcome& o) {
  std::string problems;
  auto add = [&](const std::string& p) { problems += (problems.empty() ? "" : "; ") + p; };
  if (!o.gameWon) add("the game was not won");
  bool winTone = false;
  for (const Tone& t : o.tones) {
    // The speaker's port writes take bus time of their own: a little over 100 ms is still it.
    if (t.hz == 900 && t.length >= 100 * kNsPerMs && t.length < 101 * kNsPerMs) winTone = true;
  }
  if (!winTone) add("no 900 Hz tone of 100 ms");
  if (o.lines.empty() || o.lines.back().text != kFarewell) add("the farewell is not the last line");
  // An empty optional also differs from 0, so a stopped run enters this branch; the inner test
  // then separates it from a nonzero code such as 3, reported as "exit code 3".
  if (o.exitCode != 0) {
    add(o.exitCode ? "exit code " + std::to_string(*o.exitCode) : "the program did not end");
  }
  return problems;
}

}  // namespace hux::plan
