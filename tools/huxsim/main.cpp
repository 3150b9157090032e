// huxsim: the game on the headless host, driven by a script of key events (or a recorded demo),
// for tests, scripted checks and pictures of play. It runs the program from its entry exactly
// as the game does.

#include <CLI/CLI.hpp>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/demo/script.h"
#include "platform/png/png_io.h"
#include "program/command_line.h"
#include "program/headless_game.h"
#include "program/state_json.h"

namespace hux::sim {
namespace {

constexpr int kBadScriptExit = 65;
constexpr int kNoInputExit = 66;
constexpr int kCannotCreateExit = 73;

// A run that cannot start or finish as asked: the line to show and the exit code.
struct Failure {
  std::string message;
  int exitCode;
};

struct Options {
  std::string data = ".";
  std::optional<std::string> script;
  std::optional<std::int64_t> untilMs;
  std::optional<TimeOfDay> clock;
  std::vector<std::int32_t> random;
  std::uint32_t heap = Heap::kDefaultCapacity;
  std::optional<std::string> state, trace, screen;
};

constexpr std::int64_t kDefaultUntilMs = 600'000;

void addOptions(CLI::App& app, Options& o) {
  app.add_option("--data", o.data, "The folder of the game's data files")->option_text("DIR");
  app.add_option("--script", o.script, "The key events to play: a script or a recorded demo")
      ->option_text("FILE");
  app.add_option("--until-ms", o.untilMs,
                 "Stop when the program would wait past this emulated moment (default 600000, or "
                 "the script's end)")
      ->option_text("N")
      ->check(CLI::NonNegativeNumber);
  addClockOption(app, o.clock);
  app.add_option("--random", o.random, "The random generator's draws, in turn")
      ->option_text("N[,N...]")
      ->delimiter(',');
  app.add_option("--heap", o.heap, "The heap's size in bytes")->option_text("BYTES");
  app.add_option("--state", o.state, "Write the state at the end as JSON (- for standard output)")
      ->option_text("FILE|-");
  app.add_option("--trace", o.trace, "Write each frame's state as a JSON line")
      ->option_text("FILE");
  app.add_option("--screen", o.screen, "Write the last picture shown as a PNG")
      ->option_text("FILE.png");
}

std::string readWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Failure{"cannot read " + path, kNoInputExit};
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

double ms(EmuTime t) {
  return static_cast<double>(t) / 1e6;
}

// The frame as the monitor showed it: the colour numbers in the DAC's colours, each 6-bit
// intensity widened to 8 bits as (v << 2) | (v >> 4).
bool writeScreen(const std::string& path, const Frame& frame) {
  png::Rgb colours{};
  for (std::size_t i = 0; i < colours.size(); ++i) {
    colours[i] = static_cast<std::uint8_t>((frame.dac[i] << 2) | (frame.dac[i] >> 4));
  }
  return png::writeIndexedPng(path, 320, 200, frame.pixels.data(), colours, false).empty();
}

int run(const Options& o) {
  demo::Script script;
  if (o.script) {
    try {
      script = demo::parseScript(readWhole(*o.script), Game::kVersion);
    } catch (const demo::ScriptError& e) {
      throw Failure{*o.script + ":" + std::to_string(e.line) + ": " + e.message, kBadScriptExit};
    }
  }
  if (script.cutLine) {
    std::cerr << "huxsim: " << *o.script << ":" << *script.cutLine
              << ": the recording breaks off in this line; it plays up to the line before\n";
  }
  // A recording ends where it says, or where its events end when the recording game was killed;
  // an explicit --until-ms may stop it sooner.
  std::optional<EmuTime> scriptEnd = script.end;
  if (!scriptEnd && script.gameVersion) {
    scriptEnd = script.events.empty() ? 0 : script.events.back().at;
  }
  EmuTime stopAt = o.untilMs ? *o.untilMs * kNsPerMs : kDefaultUntilMs * kNsPerMs;
  if (scriptEnd) stopAt = o.untilMs ? std::min(stopAt, *scriptEnd) : *scriptEnd;
  TimeOfDay clock = o.clock ? *o.clock : script.clock.value_or(TimeOfDay{});

  // Only the state and the screen file need the last picture: a plain run copies no frames.
  HeadlessGame m({.display = true,
                  .audio = true,
                  .stopAt = stopAt,
                  .echoText = true,
                  .captureFrames = o.state.has_value() || o.screen.has_value()},
                 {.fileSystem = std::make_shared<PosixFileSystem>(o.data),
                  .heapBytes = o.heap,
                  .startTime = clock});
  HeadlessHost& host = m.host;
  Pc& pc = m.pc;
  Game& game = m.game;
  if (!o.random.empty()) m.runtime.setRandomDraws(o.random);
  for (const InputEvent& e : script.events) host.schedule(e);

  std::unique_ptr<std::ofstream> trace;
  if (o.trace) {
    trace = std::make_unique<std::ofstream>(*o.trace);
    if (!*trace) throw Failure{"cannot write " + *o.trace, kCannotCreateExit};
  }
  RunEnd end;
  std::uint64_t keyReadsBefore = 0;
  std::size_t tonesBefore = 0;
  std::int16_t roomBefore = 0;
  // The room played in a frame is the one current when the frame began: the edge test at the
  // frame's end may already have moved on.
  game.beforeFrame = [&] {
    keyReadsBefore = pc.keyReads();
    tonesBefore = host.tones().size();
    roomBefore = game.world.currentRoom;
  };
  game.afterFrame = [&] {
    ++end.frames;
    if (!trace) return;
    const World& w = game.world;
    OrderedJson j;
    j["frame"] = end.frames;
    j["timeMs"] = ms(pc.now());
    j["room"] = roomBefore;
    j["key"] = pc.keyReads() != keyReadsBefore ? OrderedJson(w.lastKey) : OrderedJson(nullptr);
    j["hero"] = actorJson(w.hero);
    addSlots(j, w.rooms[roomBefore]);
    j["tones"] = tonesJson(host.tones(), tonesBefore, pc.now());
    j["roomDone"] = w.roomDone;
    *trace << jsonText(j) << '\n';
  };

  try {
    game.run();
  } catch (const ProgramExit& e) {
    end.exitCode = e.code;
    end.at = pc.now();
  } catch (const HostStop& s) {
    end.at = s.at;
  }
  std::cout.flush();

  if (host.lastFrame()) {
    end.lastPictureAt = host.lastFrame()->at;
    end.lastPictureDigest =
        pictureDigest(host.lastFrame()->pixels.data(), host.lastFrame()->dac.data());
  }
  if (o.state) {
    std::string text = jsonText(stateJson(game.world, end, host.lines(), host.tones()));
    if (*o.state == "-") {
      std::cout << text << '\n';
    } else {
      std::ofstream out(*o.state);
      out << text << '\n';
      if (!out) throw Failure{"cannot write " + *o.state, kCannotCreateExit};
    }
  }
  if (o.screen) {
    Frame black;
    const Frame& shown = host.lastFrame() ? *host.lastFrame() : black;
    if (!writeScreen(*o.screen, shown))
      throw Failure{"cannot write " + *o.screen, kCannotCreateExit};
  }
  return end.exitCode.value_or(0);
}

}  // namespace
}  // namespace hux::sim

int main(int argc, char** argv) {
  using namespace hux::sim;
  CLI::App app{"huxsim: the game on the headless host, driven by a script of key events", "huxsim"};
  Options options;
  addOptions(app, options);
  if (auto code = hux::parseCommandLine(app, argc, argv)) return *code;
  try {
    return run(options);
  } catch (const Failure& f) {
    std::cerr << "huxsim: " << f.message << '\n';
    return f.exitCode;
  }
}
