// The game in a browser page: the program on the emulated PC, shown and heard through the page's
// canvas and WebAudio. The data files are packed into the build under /data, and the game reads
// them there through the same file code as on the desktop. When the program ends, the page
// offers another game, which starts on a fresh machine.
//
// Besides main, a few calls for the page's tests: the state as huxsim reports it, forced random
// draws, scripted keys or a recorded demo, a moment to stop at and a faster clock.

#include <emscripten.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/demo/script.h"
#include "platform/web/web_host.h"
#include "program/program.h"
#include "program/state_json.h"

namespace {

constexpr const char* kDataDir = "/data";

hux::WebHost* host = nullptr;
hux::Program* program = nullptr;
std::int64_t frames = 0;
std::optional<int> exitCode;
std::vector<std::int32_t> draws;
// The time of day the next game's PC starts at, from a demo given before it began.
std::optional<hux::TimeOfDay> startClock;

// A test page may leave out one of the packed files, to see the game meet its absence. Only a
// plain name of a file that is there is taken; anything else is ignored.
void hide(std::string_view name) {
  if (name.empty() || name.find('/') != std::string_view::npos || name == "." || name == "..") {
    return;
  }
  std::error_code ec;
  const std::filesystem::path path = std::filesystem::path(kDataDir) / std::string(name);
  if (std::filesystem::is_regular_file(path, ec)) std::filesystem::remove(path, ec);
}

}  // namespace

extern "C" {

// The state of the running (or ended) program as huxsim --state writes it. The text stays valid
// until the next call.
EMSCRIPTEN_KEEPALIVE const char* hux_state() {
  static std::string text;
  if (!program || !host) return "null";
  hux::RunEnd end;
  end.at = host->stoppedAt().value_or(program->pc.now());
  end.exitCode = exitCode;
  end.frames = frames;
  if (host->lastPicture()) {
    end.lastPictureAt = host->lastPicture()->at;
    end.lastPictureDigest =
        hux::pictureDigest(host->lastPicture()->pixels.data(), host->lastPicture()->dac.data());
  }
  text = hux::jsonText(hux::stateJson(program->game.world, end, host->lines(), host->tones()));
  return text.c_str();
}

// From now on the game's random numbers are these (written "995,0"), in turn (see
// Runtime::setRandomDraws); also for the games that follow. Anything but a number ends the list.
EMSCRIPTEN_KEEPALIVE void hux_set_random_draws(const char* list) {
  draws.clear();
  std::string_view rest(list);
  while (!rest.empty()) {
    const std::size_t comma = std::min(rest.find(','), rest.size());
    std::int32_t v = 0;
    const auto [end, ec] = std::from_chars(rest.data(), rest.data() + comma, v);
    if (ec != std::errc() || end != rest.data() + comma) break;
    draws.push_back(v);
    rest.remove_prefix(std::min(comma + 1, rest.size()));
  }
  if (program) program->runtime.setRandomDraws(draws);
}

// Keys of a huxsim script, at their emulated moments in the current game; and, for stopAtMs >= 0,
// the moment the clock stands still at. Returns 0, or the number of the script line that cannot
// be read.
EMSCRIPTEN_KEEPALIVE int hux_script(const char* text, double stopAtMs) {
  if (!host) return -1;
  try {
    host->schedule(hux::demo::parseScript(text, hux::Game::kVersion).events);
  } catch (const hux::demo::ScriptError& e) {
    return e.line;
  }
  if (stopAtMs >= 0) host->stopAt(static_cast<hux::EmuTime>(stopAtMs * 1e6));
  return 0;
}

// A recorded demo to replay in the game about to start: its keys, its clock as the PC's start
// and its end as the moment the clock stands still at. Only while the page holds the program
// back, as the clock is the PC's at power-on. Returns 0, -1 when a game runs already, or the
// number of the line that cannot be read.
EMSCRIPTEN_KEEPALIVE int hux_demo(const char* text) {
  if (!host || program) return -1;
  try {
    hux::demo::Script demo = hux::demo::parseScript(text, hux::Game::kVersion);
    host->schedule(demo.events);
    if (demo.end) host->stopAt(*demo.end);
    startClock = demo.clock;
  } catch (const hux::demo::ScriptError& e) {
    return e.line;
  }
  return 0;
}

// Real milliseconds the program has spent running, not waiting, since the page opened.
EMSCRIPTEN_KEEPALIVE double hux_busy_ms() {
  return host ? host->busyMs() : 0;
}

EMSCRIPTEN_KEEPALIVE void hux_set_speed(double factor) {
  if (host) host->setSpeed(factor);
}

}  // extern "C"

int main(int argc, char** argv) {
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::string_view(argv[i]) == "--hide") hide(argv[i + 1]);
  }
  hux::WebHost web;
  host = &web;
  for (;;) {
    web.waitForStart();
    web.begin();
    hux::Program game(web, {.fileSystem = std::make_shared<hux::PosixFileSystem>(kDataDir),
                            .startTime = startClock.value_or(hux::localTimeOfDay())});
    startClock.reset();
    program = &game;
    frames = 0;
    exitCode.reset();
    if (!draws.empty()) game.runtime.setRandomDraws(draws);
    game.game.afterFrame = [] { ++frames; };
    exitCode = game.run();
    web.ended(*exitCode);
    program = nullptr;
  }
}
