// The game in a browser page: the program on the emulated PC, shown and heard through the page's
// canvas and WebAudio. The data files are packed into the build under /data, and the game reads
// them there through the same file code as on the desktop. When the program ends, the page
// offers another game, which starts on a fresh machine.
//
// Every game is recorded as a demo as it is played, for the page to save. Besides main: the calls
// that hand the program what the page hears (keys, pads, focus, the tab), the bindings the page
// keeps, and a few calls for the page's tests: the state as huxsim reports it, forced random
// draws, scripted keys or a recorded demo, a moment to stop at and a faster clock.

#include <emscripten.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/demo/demo_hosts.h"
#include "platform/demo/script.h"
#include "platform/player/key_names.h"
#include "platform/player/stored_bindings.h"
#include "platform/web/web_host.h"
#include "platform/web/web_keys.h"
#include "platform/web/web_states.h"
#include "program/program.h"
#include "program/quick_states.h"
#include "program/record_store.h"
#include "program/rewind.h"
#include "program/state_json.h"

namespace {

constexpr const char* kDataDir = "/data";
constexpr const char* kRecording = "/tmp/game.demo";

hux::WebHost* host = nullptr;
hux::Program* program = nullptr;
hux::demo::RecordingHost* recording = nullptr;
// The bindings the page keeps, given before the host was there.
std::optional<hux::Bindings> bindings;
std::int64_t frames = 0;
std::optional<int> exitCode;
std::vector<std::int32_t> draws;
// The time of day the next game's PC starts at, from a demo given before it began.
std::optional<hux::TimeOfDay> startClock;
// The running game's quick save and load and its rewind, for the keys that ask for them.
hux::QuickStates* quick = nullptr;
hux::Rewind* rewinding = nullptr;
// Whether the game about to start plays a demo given to the page.
bool playsDemo = false;
// Whether the game's own recording was ended early, by a state loaded or a rewind.
bool recordingCut = false;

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

// The moment the running (or ended) game stands at, for its state and its demo's end.
hux::EmuTime nowInGame() {
  return host->stoppedAt().value_or(program->pc.now());
}

// A string returned to the page, valid until the next call that returns one.
const char* kept(std::string text) {
  static std::string keep;
  keep = std::move(text);
  return keep.c_str();
}

// Carries out the host actions the program's side of the page has, and hands back the action
// for the page.
int carryOut(hux::HostAction action) {
  if (quick && action == hux::HostAction::quickSave) quick->askSave();
  if (quick && action == hux::HostAction::quickLoad) quick->askLoad();
  if (rewinding && action == hux::HostAction::rewind) rewinding->pressed();
  return static_cast<int>(action);
}

}  // namespace

extern "C" {

// What the page hears, as it hears it (`atMs` from performance.now()). The calls that return a
// number return the host action it stands for (HostAction's value), for the page to carry out.
EMSCRIPTEN_KEEPALIVE int hux_key(const char* code, int typed, int down, int taken, double atMs) {
  if (!host) return 0;
  const char c = typed > 0 && typed < 128 ? static_cast<char>(typed) : 0;
  return carryOut(host->key(code, c, down != 0, taken != 0, atMs));
}
EMSCRIPTEN_KEEPALIVE int hux_pad_button(int pad, int button, int down, double atMs) {
  return host ? carryOut(host->padButton(pad, button, down != 0, atMs)) : 0;
}
EMSCRIPTEN_KEEPALIVE int hux_pad_axis(int pad, int axis, int value, double atMs) {
  return host ? carryOut(host->padAxis(pad, axis, value, atMs)) : 0;
}
EMSCRIPTEN_KEEPALIVE void hux_pad_gone(int pad, double atMs) {
  if (host) host->padGone(pad, atMs);
}
EMSCRIPTEN_KEEPALIVE void hux_focus(int has, double atMs) {
  if (host) host->focus(has != 0, atMs);
}
EMSCRIPTEN_KEEPALIVE void hux_hidden(int is, double atMs) {
  if (host) host->hidden(is != 0, atMs);
}
EMSCRIPTEN_KEEPALIVE void hux_resume(double atMs) {
  if (host) host->resume(atMs);
}

// The bindings the page keeps (see readStoredBindings) from now on. Returns what could not be
// used, one line each.
EMSCRIPTEN_KEEPALIVE const char* hux_bindings(const char* json) {
  const hux::StoredBindings stored = hux::readStoredBindings(json);
  std::vector<std::string> problems = stored.problems;
  bindings.emplace(stored.keys, stored.gamepad, "", problems);
  if (host) host->setBindings(*bindings);
  std::string text;
  for (const std::string& p : problems) text += p + "\n";
  return kept(std::move(text));
}

// Every action and its defaults, as JSON (see actionsJson).
EMSCRIPTEN_KEEPALIVE const char* hux_actions() {
  return kept(hux::actionsJson());
}

// The name the bindings give the key at KeyboardEvent.code `code` that types `typed`: the
// letter or digit it types, else its place's name; empty for a key that cannot be bound.
EMSCRIPTEN_KEEPALIVE const char* hux_key_name(const char* code, int typed) {
  if (typed > 0 && typed < 128 && std::isalnum(typed)) {
    return kept(std::string(1, static_cast<char>(std::tolower(typed))));
  }
  const std::string_view c(code);
  return kept(hux::keyName(c == "Pause" ? hux::kPauseKey : hux::pcKeyFromCode(c)));
}

// The demo of the game being played (or the one that ended), ending at the moment the game
// stands at; empty before the first game.
EMSCRIPTEN_KEEPALIVE const char* hux_recording() {
  std::ifstream in(kRecording, std::ios::binary);
  if (!in || !program) return "";
  std::ostringstream text;
  text << in.rdbuf();
  std::string demo = text.str();
  if (recording && recording->ok() && !recordingCut) {
    demo += hux::demo::formatTime(nowInGame()) + " end\n";
  }
  return kept(std::move(demo));
}

// The state of the running (or ended) program as huxsim --state writes it. The text stays valid
// until the next call.
EMSCRIPTEN_KEEPALIVE const char* hux_state() {
  static std::string text;
  if (!program || !host) return "null";
  hux::RunEnd end;
  end.at = nowInGame();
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
    host->replaying();
    playsDemo = true;
    if (demo.end) host->stopAt(*demo.end);
    startClock = demo.clock;
  } catch (const hux::demo::ScriptError& e) {
    return e.line;
  }
  return 0;
}

// 1 once the clock stands still at the stop of a script or demo (the page says the demo is over),
// else 0.
EMSCRIPTEN_KEEPALIVE int hux_stopped() {
  return host && host->stoppedAt() ? 1 : 0;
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
  if (bindings) web.setBindings(*bindings);
  for (;;) {
    web.waitForStart();
    web.begin();
    const hux::TimeOfDay start = startClock.value_or(hux::localTimeOfDay());
    startClock.reset();
    hux::demo::RecordingHost demo(web, kRecording, hux::Game::kVersion, start);
    hux::RewindTap tap(demo);
    hux::Program game(
        tap, {.fileSystem = std::make_shared<hux::PosixFileSystem>(kDataDir), .startTime = start});
    recording = &demo;
    program = &game;
    frames = 0;
    exitCode.reset();
    if (!draws.empty()) game.runtime.setRandomDraws(draws);
    // The frames played again by a rewind are the same frames: they are not counted twice.
    game.game.afterFrame = [&tap] {
      if (!tap.replaying()) ++frames;
    };
    hux::SnapshotPoint point(game);
    // A demo's keys replay the game only as it went: a state loaded or a rewind would break
    // the replay, so both are off while a demo plays. The page's own recording of every game
    // ends where a state is loaded or a rewind begins instead, a demo of the game up to there.
    const std::string off = playsDemo ? "No saving or loading while a demo plays" : "";
    playsDemo = false;
    recordingCut = false;
    auto note = [](const std::string& text) { host->showNote(text); };
    hux::EmuTime frameAt = 0;
    auto restored = [&](hux::EmuTime at) {
      if (!recordingCut) demo.finish(frameAt);
      recordingCut = true;
      demo.clockSetTo(at);
      web.clockSetTo(at);
      frames = point.frames();
    };
    hux::RecordStore store(
        game, "the newest state kept by the browser",
        {.save = [](const hux::player::StateRecord& record) { return hux::web::saveState(record); },
         .newest = [] { return hux::web::newestState(); }});
    hux::QuickStates states(game, point, store, off,
                            {.note = note,
                             .problem = [](const std::string& line) { host->notice(line); },
                             .restored = restored,
                             .problemsShown = "the text below"});
    hux::Rewind rewind(game, point, tap, off.empty() ? "" : "No rewind while a demo plays",
                       {.held = [] { return host->rewindHeld(); },
                        .standFor = [](std::int64_t ns) { return host->rewindFor(ns); },
                        .restored = restored,
                        .note = note});
    point.atFrame = [&] {
      // The recording ends where a rewind began, not at a frame it plays again.
      if (!tap.replaying()) frameAt = game.pc.now();
      if (states.atFrame()) rewind.clear();
      rewind.atFrame();
    };
    quick = &states;
    rewinding = &rewind;
    exitCode = game.run();
    quick = nullptr;
    rewinding = nullptr;
    demo.finish(game.pc.now());
    web.ended(*exitCode);
    recording = nullptr;
    program = nullptr;
  }
}
