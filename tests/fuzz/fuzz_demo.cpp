// Fuzz target: a demo or script through the reader, and what it reads through the replaying
// host. What the reader takes must write back as the recorder writes it and read back the same,
// and a replay must hand over each event once, in order, never before its moment, and stop at
// the demo's end.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "game/game.h"
#include "platform/demo/demo_hosts.h"
#include "platform/demo/script.h"
#include "tests/fuzz/fuzz_machine.h"

namespace {

using hux::EmuTime;
using hux::InputEvent;
using hux::fuzz::require;

// A host whose time passes at once, as the headless host's does.
class InstantHost : public hux::Host {
 public:
  bool hasDisplay() const override { return false; }
  bool hasAudio() const override { return false; }
  EmuTime idle(EmuTime, EmuTime until, std::vector<InputEvent>&) override { return until; }
  void present(EmuTime, const std::uint8_t*, const std::uint8_t*, const hux::ScreenRect&) override {
  }
  void videoMode(EmuTime, std::uint8_t) override {}
  void speaker(EmuTime, std::uint32_t) override {}
  void textLine(std::string_view, bool) override {}
};

bool sameEvents(const std::vector<InputEvent>& a, const std::vector<InputEvent>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].kind != b[i].kind || a[i].key != b[i].key || a[i].at != b[i].at) return false;
  }
  return true;
}

std::string written(const hux::demo::Script& s) {
  using namespace hux::demo;
  std::string out = headerLine(hux::Game::kVersion) + '\n';
  if (s.clock) out += "clock " + formatClock(*s.clock) + '\n';
  for (const InputEvent& e : s.events) {
    out += formatTime(e.at);
    switch (e.kind) {
      case InputEvent::Kind::quit:
        out += " quit\n";
        break;
      case InputEvent::Kind::keyDown:
        out += " press " + keyName(e.key) + '\n';
        break;
      case InputEvent::Kind::keyUp:
        out += " release " + keyName(e.key) + '\n';
        break;
    }
  }
  if (s.end) out += formatTime(*s.end) + " end\n";
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace hux::demo;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Script script;
  try {
    script = parseScript(text, hux::Game::kVersion);
  } catch (const ScriptError& e) {
    require(e.line >= 1 && static_cast<std::size_t>(e.line) <= size + 1);
    return 0;
  }
  for (std::size_t i = 0; i < script.events.size(); ++i) {
    const InputEvent& e = script.events[i];
    require(e.at >= 0 && (i == 0 || script.events[i - 1].at <= e.at));
    require((e.kind == InputEvent::Kind::quit) == (e.key == 0));
    if (script.end) require(e.at <= *script.end);
  }
  const Script again = parseScript(written(script), hux::Game::kVersion);
  require(sameEvents(again.events, script.events));
  require(again.clock.has_value() == script.clock.has_value());
  require(again.end == script.end);

  // Spans of the program's waits, drawn from the input itself: some short, some to far beyond.
  InstantHost instant;
  ReplayingHost replay(instant, script.events, replayEnd(script));
  require(replay.end() == script.end || !script.end);
  std::vector<InputEvent> handed;
  EmuTime now = 0;
  std::uint32_t draw = static_cast<std::uint32_t>(size) * 2654435761u;
  bool stopped = false;
  for (std::size_t step = 0; step < 4 * script.events.size() + 64 && !stopped; ++step) {
    draw = draw * 1664525u + 1013904223u;
    // A script that never ends is asked about up to just past its last event, again and again.
    const EmuTime lastAt = script.events.empty() ? 0 : script.events.back().at;
    const EmuTime until = (draw >> 28) < 8 ? now + EmuTime{draw >> 12}
                          : replay.end()   ? now + *replay.end() + 1
                                           : std::max(now, lastAt) + 1;
    const std::size_t before = handed.size();
    try {
      const EmuTime reached = replay.idle(now, until, handed);
      require(reached >= now && reached <= until);
      for (std::size_t i = before; i < handed.size(); ++i) {
        require(handed[i].at <= reached && handed[i].at >= now);
      }
      now = reached;
    } catch (const hux::HostStop& s) {
      require(replay.end() && s.at == std::max(now, *replay.end()));
      stopped = true;
    }
  }
  // Everything up to the end was handed over, in order.
  if (stopped) require(sameEvents(handed, script.events));
  return 0;
}
