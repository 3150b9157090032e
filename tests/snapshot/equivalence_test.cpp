// A snapshot taken at a frame and restored in a fresh program, driven by the rest of the same
// keys, plays what the run that was never interrupted played: each frame's state, every picture
// and tone from that moment on, and the same end. Checked at many moments of the winning
// script, of random play and of the demos recorded in the game's window.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string_view>

#include "platform/demo/script.h"
#include "program/headless_game.h"
#include "program/snapshot.h"
#include "program/state_json.h"
#include "tests/support/machine.h"

namespace hux {
namespace {

struct Scene {
  std::vector<InputEvent> events;
  TimeOfDay clock;
  EmuTime stopAt = 0;
  std::vector<std::int32_t> draws;
};

struct Picture {
  EmuTime at;
  std::uint64_t digest;
  bool operator==(const Picture&) const = default;
};

// What a run shows from some moment on.
struct Seen {
  std::vector<std::string> frames;  // a line for each frame after it, from its first one
  std::vector<Picture> pictures;
  std::vector<Tone> tones;
  std::optional<int> exitCode;
  EmuTime endAt = 0;
  World world;
  std::optional<Picture> lastPicture;
};

// A digest of a picture, a word at a time: the tests see many thousands of them.
std::uint64_t digestOf(const std::uint8_t* pixels, const std::uint8_t* dac) {
  auto bytes = [](const std::uint8_t* p, std::size_t n) {
    return std::hash<std::string_view>{}(std::string_view(reinterpret_cast<const char*>(p), n));
  };
  return bytes(pixels, 320 * 200) * 31 + bytes(dac, 768);
}

// Plays `run` on a fresh program, from its start or from `from`; takes a snapshot at the start
// of every frame in `takeAt` into `taken`. What it saw is kept from `since` on.

Seen play(const Scene& run, const Snapshot* from, EmuTime since,
          const std::set<std::int64_t>& takeAt = {}, std::vector<Snapshot>* taken = nullptr) {
  PcConfig config = test::onGameData();
  config.startTime = run.clock;
  HeadlessGame m({.display = true, .audio = true, .stopAt = run.stopAt}, config);
  if (!run.draws.empty()) m.runtime.setRandomDraws(run.draws);
  // The host held back, at the snapshot, the keys after the moment it was last let reach.
  for (const InputEvent& e : run.events) {
    if (!from || e.at > from->pc.hostReached) m.host.schedule(e);
  }
  Seen seen;
  m.host.onPresent([&](const Frame& f) {
    if (f.at >= since) seen.pictures.push_back({f.at, digestOf(f.pixels.data(), f.dac.data())});
  });
  SnapshotPoint point(m.program);
  Snapshot scratch;
  point.atFrame = [&] {
    if (takeAt.contains(point.frames())) {
      taken->emplace_back();
      takeSnapshot(m.program, point.frames(), taken->back());
      // Written straight from the program, as rewind keeps it, it is the same bytes.
      std::vector<std::uint8_t> live, copied;
      encodeProgram(m.program, point.frames(), scratch, live);
      encodeSnapshot(taken->back(), copied);
      EXPECT_TRUE(live == copied) << "at frame " << point.frames();
    }
  };
  m.game.afterFrame = [&, after = m.game.afterFrame] {
    after();
    if (m.pc.now() < since) return;
    const World& w = m.game.world;
    OrderedJson j;
    j["frame"] = point.frames();
    j["timeNs"] = m.pc.now();
    j["hero"] = actorJson(w.hero);
    j["room"] = roomJson(w.rooms[w.currentRoom]);
    j["key"] = w.lastKey;
    j["roomDone"] = w.roomDone;
    seen.frames.push_back(jsonText(j));
  };
  try {
    if (from) {
      EXPECT_EQ(restoreSnapshot(m.program, *from), std::nullopt);
      point.resumeAt(from->frame);
      seen.exitCode = m.program.resume();
    } else {
      seen.exitCode = m.program.run();
    }
    seen.endAt = m.pc.now();
  } catch (const HostStop& s) {
    seen.endAt = s.at;
  }
  for (const Tone& t : m.host.tones()) {
    if (t.start >= since) seen.tones.push_back(t);
  }
  seen.world = m.game.world;
  if (const auto& last = m.host.lastFrame()) {
    seen.lastPicture = Picture{last->at, digestOf(last->pixels.data(), last->dac.data())};
  }
  return seen;
}

// `count` frames spread evenly over a run of `frames`.
std::set<std::int64_t> spread(std::int64_t frames, int count) {
  std::set<std::int64_t> at;
  for (int i = 0; i < count; ++i) at.insert(frames * i / count);
  return at;
}

// The run's frames as seen from moment `since` on: the frames, pictures and tones after it.
Seen tail(const Seen& whole, EmuTime since, std::int64_t fromFrame) {
  Seen t = whole;
  t.frames.assign(whole.frames.begin() + fromFrame, whole.frames.end());
  t.pictures.clear();
  for (const Picture& p : whole.pictures) {
    if (p.at >= since) t.pictures.push_back(p);
  }
  t.tones.clear();
  for (const Tone& tone : whole.tones) {
    if (tone.start >= since) t.tones.push_back(tone);
  }
  return t;
}

void expectSame(const Seen& resumed, const Seen& expected, std::int64_t frame) {
  SCOPED_TRACE("resumed at frame " + std::to_string(frame));
  ASSERT_EQ(resumed.frames.size(), expected.frames.size());
  for (std::size_t i = 0; i < resumed.frames.size(); ++i) {
    ASSERT_EQ(resumed.frames[i], expected.frames[i]);
  }
  EXPECT_EQ(resumed.pictures, expected.pictures);
  EXPECT_EQ(resumed.tones, expected.tones);
  EXPECT_EQ(resumed.exitCode, expected.exitCode);
  EXPECT_EQ(resumed.endAt, expected.endAt);
  EXPECT_TRUE(resumed.world == expected.world);
  EXPECT_EQ(resumed.lastPicture, expected.lastPicture);
}

// Under the sanitizers the program runs some ten times slower; there the same runs are checked
// at a quarter of the moments, enough to reach every path of a restore for memory faults, and
// the plain build checks them all.
#ifdef HUX_SANITIZED
constexpr int kMomentsDivisor = 4;
#else
constexpr int kMomentsDivisor = 1;
#endif

// Takes `count` snapshots spread over `run`, each through its bytes, and resumes from each.
void checkMoments(const Scene& run, int count) {
  count = std::max(1, count / kMomentsDivisor);
  Seen whole = play(run, nullptr, 0);
  auto frames = static_cast<std::int64_t>(whole.frames.size());
  ASSERT_GT(frames, count);
  std::vector<Snapshot> taken;
  Seen again = play(run, nullptr, 0, spread(frames, count), &taken);
  ASSERT_EQ(taken.size(), static_cast<std::size_t>(count));
  expectSame(again, whole, 0);
  std::vector<std::uint8_t> bytes;
  for (const Snapshot& s : taken) {
    encodeSnapshot(s, bytes);
    DecodedSnapshot decoded = decodeSnapshot(bytes);
    ASSERT_TRUE(decoded.snapshot) << decoded.error;
    ASSERT_TRUE(*decoded.snapshot == s);
    EmuTime since = s.pc.now;
    expectSame(play(run, &*decoded.snapshot, since), tail(whole, since, s.frame), s.frame);
  }
}

std::string readWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

Scene fromScript(const std::string& path) {
  demo::Script script = demo::parseScript(readWhole(path), Game::kVersion);
  Scene run;
  run.events = script.events;
  run.clock = script.clock.value_or(TimeOfDay{});
  run.stopAt = script.end.value_or(600'000 * kNsPerMs);
  return run;
}

TEST(SnapshotEquivalence, OverTheWinningScript) {
  Scene run = fromScript(HUX_SOURCE_DIR "/tests/scenario/win.script");
  run.draws = {0};
  checkMoments(run, 80);
}

TEST(SnapshotEquivalence, OverTheRecordedDemos) {
  for (const char* name : {"climb", "lost-twice"}) {
    SCOPED_TRACE(name);
    checkMoments(fromScript(std::string(HUX_SOURCE_DIR "/tests/demo/fixtures/") + name + ".demo"),
                 30);
  }
}

// Keys pressed and let go at random past the intro, held for random lengths, with bombs,
// crawls and answers to the question among them; the trains come from the generator.
Scene randomRun(unsigned seed) {
  std::mt19937 random(seed);
  const PcKey choices[] = {keys::left,   keys::right, keys::up,    keys::down,        keys::end,
                           keys::insert, keys::space, keys::right, keys::letter('n'), keys::left};
  Scene run;
  run.clock = {static_cast<std::uint8_t>(random() % 24), static_cast<std::uint8_t>(random() % 60),
               static_cast<std::uint8_t>(random() % 60), static_cast<std::uint8_t>(random() % 100)};
  for (int i = 1; i <= 3; ++i)
    run.events.push_back({InputEvent::Kind::keyDown, keys::space, i * 500 * kNsPerMs});
  for (int i = 1; i <= 3; ++i)
    run.events.push_back(
        {InputEvent::Kind::keyUp, keys::space, i * 500 * kNsPerMs + 20 * kNsPerMs});
  EmuTime t = 2000 * kNsPerMs;
  while (t < 40'000 * kNsPerMs) {
    PcKey key = choices[random() % std::size(choices)];
    EmuTime held = static_cast<EmuTime>(random() % 1500 + 10) * kNsPerMs;
    run.events.push_back({InputEvent::Kind::keyDown, key, t});
    run.events.push_back({InputEvent::Kind::keyUp, key, t + held});
    t += static_cast<EmuTime>(random() % 700) * kNsPerMs + static_cast<EmuTime>(random() % 1000);
  }
  std::stable_sort(run.events.begin(), run.events.end(),
                   [](const InputEvent& a, const InputEvent& b) { return a.at < b.at; });
  run.stopAt = 42'000 * kNsPerMs;
  return run;
}

TEST(SnapshotEquivalence, OverRandomPlay) {
  for (unsigned seed : {1u, 2u, 3u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    checkMoments(randomRun(seed), 25);
  }
}

}  // namespace
}  // namespace hux
