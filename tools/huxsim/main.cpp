// huxsim: the game on the headless host, driven by a script of key events, for tests, scripted
// checks and pictures of play. It runs the program from its entry exactly as the game does.

#include <charconv>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "program/headless_game.h"
#include "tools/huxsim/args.h"
#include "tools/huxsim/json.h"
#include "tools/huxsim/script.h"
#include "tools/huxsim/world_json.h"
#include "tools/huxtool/png_io.h"

namespace hux::sim {
namespace {

constexpr const char* kUsage =
    "usage: huxsim [--data DIR] [--script FILE] [--until-ms N] [--clock HH:MM:SS.hh]\n"
    "              [--random N[,N...]] [--heap BYTES] [--state FILE|-] [--trace FILE]\n"
    "              [--screen FILE.png]\n";

struct Options {
  std::string data = ".";
  std::optional<std::string> script;
  std::int64_t untilMs = 600'000;
  TimeOfDay clock{12, 0, 0, 0};
  std::vector<std::int32_t> random;
  std::uint32_t heap = Heap::kDefaultCapacity;
  std::optional<std::string> state, trace, screen;
};

Options parseArgs(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    auto next = [&]() -> std::string_view {
      if (i + 1 >= argc) throw UsageError{std::string(a) + " needs a value"};
      return argv[++i];
    };
    if (a == "--data") {
      o.data = next();
    } else if (a == "--script") {
      o.script = std::string(next());
    } else if (a == "--until-ms") {
      o.untilMs = number<std::int64_t>(next(), "--until-ms");
      if (o.untilMs < 0) throw UsageError{"--until-ms must not be negative"};
    } else if (a == "--clock") {
      o.clock = parseClock(next());
    } else if (a == "--random") {
      std::string_view list = next();
      while (!list.empty()) {
        std::size_t comma = list.find(',');
        o.random.push_back(number<std::int32_t>(list.substr(0, comma), "--random"));
        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
      }
    } else if (a == "--heap") {
      o.heap = number<std::uint32_t>(next(), "--heap");
    } else if (a == "--state") {
      o.state = std::string(next());
    } else if (a == "--trace") {
      o.trace = std::string(next());
    } else if (a == "--screen") {
      o.screen = std::string(next());
    } else if (a == "--help" || a == "-h") {
      std::cout << kUsage;
      std::exit(0);
    } else {
      throw UsageError{"unknown argument: " + std::string(a)};
    }
  }
  return o;
}

std::string readWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw UsageError{"cannot read " + path};
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

double ms(EmuTime t) {
  return static_cast<double>(t) / 1e6;
}

void writeTones(Json& j, const std::vector<Tone>& tones, std::size_t from, EmuTime now) {
  j.beginArray();
  for (std::size_t i = from; i < tones.size(); ++i) {
    const Tone& t = tones[i];
    j.beginObject();
    j.key("hz").value(std::int64_t{t.hz});
    j.key("startMs").value(ms(t.start));
    j.key("ms").value(ms(t.length < 0 ? now - t.start : t.length));
    j.endObject();
  }
  j.endArray();
}

// The frame as the monitor showed it: the colour numbers in the DAC's colours, each 6-bit
// intensity widened to 8 bits as (v << 2) | (v >> 4).
bool writeScreen(const std::string& path, const Frame& frame) {
  art::Image image(320, 200);
  image.pixels.assign(frame.pixels.begin(), frame.pixels.end());
  art::Rgb colours{};
  for (std::size_t i = 0; i < colours.size(); ++i) {
    colours[i] = static_cast<std::uint8_t>((frame.dac[i] << 2) | (frame.dac[i] >> 4));
  }
  return tool::writeIndexedPng(path, image, colours, false).empty();
}

int run(const Options& o) {
  HeadlessGame m({.display = true, .audio = true, .stopAt = o.untilMs * kNsPerMs, .echoText = true},
                 {.currentDirectory = o.data, .heapBytes = o.heap, .startTime = o.clock});
  HeadlessHost& host = m.host;
  Pc& pc = m.pc;
  Game& game = m.game;
  if (!o.random.empty()) m.runtime.setRandomDraws(o.random);
  if (o.script) {
    try {
      for (const InputEvent& e : parseScript(readWhole(*o.script))) host.schedule(e);
    } catch (const ScriptError& e) {
      throw UsageError{*o.script + ":" + std::to_string(e.line) + ": " + e.message};
    }
  }
  std::unique_ptr<std::ofstream> trace;
  if (o.trace) {
    trace = std::make_unique<std::ofstream>(*o.trace);
    if (!*trace) throw UsageError{"cannot write " + *o.trace};
  }
  std::int64_t frames = 0;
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
    ++frames;
    if (!trace) return;
    const World& w = game.world;
    Json j;
    j.beginObject();
    j.key("frame").value(frames);
    j.key("timeMs").value(ms(pc.now()));
    j.key("room").value(std::int64_t{roomBefore});
    j.key("key");
    if (pc.keyReads() != keyReadsBefore) {
      j.value(std::int64_t{w.lastKey});
    } else {
      j.null();
    }
    j.key("hero");
    writeActor(j, w.hero);
    writeSlots(j, w.rooms[roomBefore]);
    j.key("tones");
    writeTones(j, host.tones(), tonesBefore, pc.now());
    j.key("roomDone").value(w.roomDone);
    j.endObject();
    *trace << j.str() << '\n';
  };

  std::optional<int> exitCode;
  EmuTime endTime = 0;
  try {
    game.run();
  } catch (const ProgramExit& e) {
    exitCode = e.code;
    endTime = pc.now();
  } catch (const HostStop& s) {
    endTime = s.at;
  }
  std::cout.flush();

  if (o.state) {
    const World& w = game.world;
    Json j;
    j.beginObject();
    j.key("timeMs").value(ms(endTime));
    j.key("frames").value(frames);
    j.key("exitCode");
    if (exitCode) {
      j.value(std::int64_t{*exitCode});
    } else {
      j.null();
    }
    j.key("textLines").beginArray();
    for (const TextLine& l : host.lines()) j.value(l.text);
    j.endArray();
    j.key("tones");
    writeTones(j, host.tones(), 0, endTime);
    j.key("currentRoom").value(std::int64_t{w.currentRoom});
    j.key("roomDone").value(w.roomDone);
    j.key("gameWon").value(w.gameWon);
    j.key("crawling").value(w.crawling);
    j.key("slowdown").value(std::int64_t{w.slowdown});
    j.key("lastKey").value(std::int64_t{w.lastKey});
    j.key("hero");
    writeActor(j, w.hero);
    j.key("rooms").beginArray();
    for (const Room& r : w.rooms) writeRoom(j, r);
    j.endArray();
    j.endObject();
    if (*o.state == "-") {
      std::cout << j.str() << '\n';
    } else {
      std::ofstream out(*o.state);
      out << j.str() << '\n';
      if (!out) throw UsageError{"cannot write " + *o.state};
    }
  }
  if (o.screen) {
    Frame black;
    const Frame& shown = host.lastFrame() ? *host.lastFrame() : black;
    if (!writeScreen(*o.screen, shown)) throw UsageError{"cannot write " + *o.screen};
  }
  return exitCode.value_or(0);
}

}  // namespace
}  // namespace hux::sim

int main(int argc, char** argv) {
  try {
    return hux::sim::run(hux::sim::parseArgs(argc, argv));
  } catch (const hux::sim::UsageError& e) {
    std::cerr << "huxsim: " << e.message << '\n' << hux::sim::kUsage;
    return 64;
  }
}
