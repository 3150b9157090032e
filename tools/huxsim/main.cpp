// huxsim: the game on the headless host, driven by a script of key events (or a recorded demo),
// for tests, scripted checks and pictures of play. It runs the program from its entry exactly
// as the game does.

#include <CLI/CLI.hpp>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/demo/script.h"
#include "platform/png/png_io.h"
#include "program/command_line.h"
#include "program/headless_game.h"
#include "program/snapshot_files.h"
#include "program/state_file.h"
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
  // --save-state MS:FILE and --load-state FILE.
  std::optional<EmuTime> saveStateAt;
  std::string saveStateFile;
  std::optional<std::string> loadState;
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
  app.add_option("--state", o.state,
                 "Write the state at the end as JSON (- for standard output, the JSON alone)")
      ->option_text("FILE|-");
  app.add_option("--trace", o.trace, "Write each frame's state as a JSON line")
      ->option_text("FILE");
  app.add_option("--screen", o.screen, "Write the last picture shown as a PNG")
      ->option_text("FILE.png");
  app.add_option_function<std::string>(
         "--save-state",
         [&o](const std::string& s) {
           std::size_t colon = s.find(':');
           std::size_t used = 0;
           double ms = -1;
           try {
             if (colon != std::string::npos) ms = std::stod(s.substr(0, colon), &used);
           } catch (const std::exception&) {
           }
           if (colon == std::string::npos || used != colon || !(ms >= 0) || ms > 1e12 ||
               colon + 1 == s.size()) {
             throw CLI::ValidationError("--save-state", "wants MS:FILE: " + s);
           }
           o.saveStateAt = static_cast<EmuTime>(ms * 1e6);
           o.saveStateFile = s.substr(colon + 1);
         },
         "Save a snapshot of the first frame of play at or after the emulated moment MS")
      ->option_text("MS:FILE");
  app.add_option("--load-state", o.loadState,
                 "Start from the snapshot in FILE; script times go on from its moment")
      ->option_text("FILE");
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
      script = demo::parseScript(demo::readScriptFile(*o.script), Game::kVersion);
    } catch (const demo::ScriptUnreadable& e) {
      throw Failure{*o.script + ": " + e.message, kNoInputExit};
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
  const std::optional<EmuTime> scriptEnd = demo::replayEnd(script);
  EmuTime stopAt = o.untilMs ? *o.untilMs * kNsPerMs : kDefaultUntilMs * kNsPerMs;
  if (scriptEnd) stopAt = o.untilMs ? std::min(stopAt, *scriptEnd) : *scriptEnd;
  TimeOfDay clock = o.clock ? *o.clock : script.clock.value_or(TimeOfDay{});

  // The state's file is tried before the run and written at its end; with "-" standard output
  // is the state's alone.
  const bool stateToOutput = o.state && *o.state == "-";
  StateFileTry tried;
  if (o.state && !stateToOutput && !tried.tryWrite(*o.state)) {
    throw Failure{"cannot write " + *o.state, kCannotCreateExit};
  }

  // Only the state and the screen file need the last picture: a plain run neither copies the
  // pictures nor has the PC find out what changed in them. The data does not change while
  // huxsim plays.
  const bool pictures = o.state.has_value() || o.screen.has_value();
  HeadlessGame m(
      {.display = true,
       .audio = true,
       .stopAt = stopAt,
       .echoText = !stateToOutput,
       .captureFrames = pictures,
       .watchPictures = pictures},
      {.fileSystem = std::make_shared<PosixFileSystem>(o.data, PosixFileSystem::Changes::none),
       .heapBytes = o.heap,
       .startTime = clock});
  HeadlessHost& host = m.host;
  Pc& pc = m.pc;
  Game& game = m.game;
  if (!o.random.empty()) m.runtime.setRandomDraws(o.random);
  std::optional<player::SnapshotFileHeader> header;
  if (o.loadState || o.saveStateAt) header = snapshotHeader(m.program);
  std::optional<Snapshot> loaded;
  if (o.loadState) {
    LoadedSnapshot file = loadSnapshotFile(*o.loadState, *header);
    if (!file.snapshot) throw Failure{file.why, file.unreadable ? kNoInputExit : kBadScriptExit};
    loaded = std::move(file.snapshot);
  }
  // A snapshot's host had handed over every key up to the moment it last reached; the rest are
  // still to come.
  for (const InputEvent& e : script.events) {
    if (!loaded || e.at > loaded->pc.hostReached) host.schedule(e);
  }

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

  SnapshotPoint point(m.program);
  bool saved = false;
  point.atFrame = [&] {
    if (saved || !o.saveStateAt || pc.now() < *o.saveStateAt) return;
    Snapshot s;
    takeSnapshot(m.program, point.frames(), s);
    if (auto why = saveSnapshotFile(o.saveStateFile, *header, s))
      throw Failure{*why, kCannotCreateExit};
    saved = true;
  };
  if (loaded) {
    if (auto why = restoreSnapshot(m.program, *loaded)) {
      throw Failure{*o.loadState + ": cannot be restored: " + *why, kBadScriptExit};
    }
    point.resumeAt(loaded->frame);
    end.frames = loaded->frame;
  }

  try {
    if (loaded) {
      game.resume();
    } else {
      game.run();
    }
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
    if (stateToOutput) {
      std::cout << text << '\n';
    } else {
      std::ofstream stateFile(*o.state, std::ios::binary | std::ios::trunc);
      stateFile << text << '\n';
      stateFile.close();
      if (!stateFile) throw Failure{"cannot write " + *o.state, kCannotCreateExit};
      tried.keep();
    }
  }
  if (o.saveStateAt && !saved) {
    throw Failure{o.saveStateFile + ": not written: the run played no frame at or after " +
                      std::to_string(ms(*o.saveStateAt)) + " ms",
                  kCannotCreateExit};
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
