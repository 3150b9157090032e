// A run recorded on a host that behaves like a desktop (keys arriving in bunches, stamped late,
// the desktop's own repeats waking the program between frames) replays to the same state, the
// same frame count and the same last picture, headless and through the replaying host over a
// desktop-like host whose own keys are ignored.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/demo/demo_hosts.h"
#include "platform/demo/script.h"
#include "program/headless_game.h"
#include "program/program.h"
#include "program/state_json.h"
#include "tests/support/scratch_dir.h"

namespace hux {
namespace {

namespace fs = std::filesystem;

// Keys as a real-time host delivers them: a player's events come in bunches of one to three,
// each stamped a little after its moment (never before the span asked about), and the desktop's
// repeats of a held key return from idle() early, on their own or within a bunch.
class DesktopLikeHost : public HeadlessHost {
 public:
  DesktopLikeHost(std::vector<InputEvent> player, unsigned seed)
      : HeadlessHost(Options{.echoText = false}), player_(std::move(player)), random_(seed) {}

  EmuTime idle(EmuTime from, EmuTime until, std::vector<InputEvent>& events) override {
    EmuTime stamp = from;
    auto add = [&](InputEvent e, EmuTime at) {
      stamp = std::max(stamp, std::clamp(at, from, until));
      e.at = stamp;
      events.push_back(e);
    };
    if (next_ < player_.size() && player_[next_].at <= until) {
      int bunch = std::uniform_int_distribution<int>(1, 4)(random_);
      while (bunch-- > 0 && next_ < player_.size() && player_[next_].at <= until) {
        EmuTime late = std::uniform_int_distribution<EmuTime>(0, 30 * kNsPerMs)(random_);
        add(player_[next_], player_[next_].at + late);
        ++next_;
        if (chance(0.3)) add(repeat(), stamp);
      }
      return stamp;
    }
    if (chance(0.3)) {
      add(repeat(), std::uniform_int_distribution<EmuTime>(from, until)(random_));
      return stamp;
    }
    return until;
  }

 private:
  bool chance(double p) { return std::bernoulli_distribution(p)(random_); }
  InputEvent repeat() { return {InputEvent::Kind::keyDown, keys::right, 0, true}; }

  std::vector<InputEvent> player_;
  std::size_t next_ = 0;
  std::mt19937 random_;
};

// Past the intro, a walk into room 2 with keys held and tapped, a bomb, and the window closed.
constexpr const char* kPlay = R"(1000 tap space
2000 tap space
3000 tap space
3300 press right
4100 tap insert
4900 release right
4950 tap up
5000.5 press right
6200.25 release right
6300 press left
6301 press end
6900 release end
7000 release left
7200 tap insert
9100 quit
)";

constexpr TimeOfDay kClock{9, 30, 15, 20};

std::string readFile(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string stateOf(Program& program, const std::vector<TextLine>& lines,
                    const std::vector<Tone>& tones, const std::optional<Frame>& last) {
  RunEnd end;
  program.game.afterFrame = [&] { ++end.frames; };
  try {
    end.exitCode = program.run();
    end.at = program.pc.now();
  } catch (const HostStop& s) {
    end.at = s.at;
  }
  if (last) {
    end.lastPictureAt = last->at;
    end.lastPictureDigest = pictureDigest(last->pixels.data(), last->dac.data());
  }
  return stateJson(program.game.world, end, lines, tones).dump(1);
}

class Replay : public ::testing::TestWithParam<unsigned> {
 protected:
  PcConfig config(TimeOfDay clock) const {
    return {.fileSystem = std::make_shared<PosixFileSystem>(HUX_DATA_DIR), .startTime = clock};
  }

  test::ScratchDir scratch_;
  const fs::path dir_ = scratch_.path();
};

TEST_P(Replay, ARecordingReplaysToTheSameState) {
  const auto player = demo::parseScript(kPlay, Game::kVersion).events;
  const fs::path file = dir_ / "run.demo";

  std::string recorded, lastRecordedTime;
  {
    DesktopLikeHost desktop(player, GetParam());
    demo::RecordingHost recorder(desktop, file.string(), Game::kVersion, kClock);
    ASSERT_TRUE(recorder.ok());
    demo::CapturingHost capture(recorder);
    Program program(capture, config(kClock));
    recorded = stateOf(program, capture.lines(), capture.tones(), capture.lastFrame());
    recorder.finish(program.pc.now());
  }
  const demo::Script demo = demo::parseScript(readFile(file), Game::kVersion);
  ASSERT_TRUE(demo.clock);
  ASSERT_TRUE(demo.end);
  EXPECT_EQ(demo::formatClock(*demo.clock), demo::formatClock(kClock));
  // The desktop's repeats are not in it; the player's events and the close are.
  EXPECT_EQ(demo.events.size(), player.size());

  {
    HeadlessGame m({.stopAt = *demo.end}, config(*demo.clock));
    for (const InputEvent& e : demo.events) m.host.schedule(e);
    EXPECT_EQ(stateOf(m.program, m.host.lines(), m.host.tones(), m.host.lastFrame()), recorded);
  }
  {
    // The player's own keys now are others, at other moments; only the demo's count.
    std::vector<InputEvent> other = demo::parseScript(
                                        "3200 tap left\n4000 press up\n"
                                        "4500 tap insert\n6000 release up\n",
                                        Game::kVersion)
                                        .events;
    DesktopLikeHost desktop(other, GetParam() + 100);
    demo::ReplayingHost replay(desktop, demo.events, demo.end);
    demo::CapturingHost capture(replay);
    Program program(capture, config(*demo.clock));
    EXPECT_EQ(stateOf(program, capture.lines(), capture.tones(), capture.lastFrame()), recorded);
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, Replay, ::testing::Values(1u, 2u, 3u, 4u));

// A desktop whose key arrives stamped with the very moment the last wait ended on: a replay
// would hand it over in that earlier wait, so the recording moves it just past.
class LateKeyHost : public HeadlessHost {
 public:
  LateKeyHost() : HeadlessHost(Options{.echoText = false}) {}
  EmuTime idle(EmuTime from, EmuTime until, std::vector<InputEvent>& events) override {
    if (calls_++ != 1) return until;
    events.push_back({InputEvent::Kind::keyDown, keys::right, from});
    return from;
  }

 private:
  int calls_ = 0;
};

TEST_F(Replay, AKeyStampedWithAMomentAlreadyReturnedReplaysInTheSameWait) {
  const fs::path file = dir_ / "late.demo";
  struct Wait {
    EmuTime from, until;
  };
  const Wait waits[] = {{0, 100}, {100, 200}, {200, 300}};
  std::vector<EmuTime> reached;
  std::vector<std::vector<InputEvent>> handed;
  {
    LateKeyHost desktop;
    demo::RecordingHost recorder(desktop, file.string(), Game::kVersion, kClock);
    EmuTime now = 0;
    for (const Wait& w : waits) {
      handed.emplace_back();
      now = recorder.idle(std::max(now, w.from), w.until, handed.back());
      reached.push_back(now);
    }
    recorder.finish(now);
  }
  ASSERT_EQ(handed[1].size(), 1u);
  EXPECT_GT(handed[1][0].at, 100);

  const demo::Script demo = demo::parseScript(readFile(file), Game::kVersion);
  HeadlessHost instant(HeadlessHost::Options{.echoText = false});
  demo::ReplayingHost replay(instant, demo.events, demo.end);
  EmuTime now = 0;
  for (std::size_t i = 0; i < std::size(waits); ++i) {
    std::vector<InputEvent> events;
    now = replay.idle(std::max(now, waits[i].from), waits[i].until, events);
    EXPECT_EQ(now, reached[i]) << i;
    ASSERT_EQ(events.size(), handed[i].size()) << i;
    for (std::size_t k = 0; k < events.size(); ++k) EXPECT_EQ(events[k].at, handed[i][k].at);
  }
}

// The program's clock set back (a state loaded, the recording stopped): a key that comes next
// reaches the program at its own moment, not after the latest moment handed over before.
TEST_F(Replay, AKeyAfterTheClockWasSetBackComesAtItsMoment) {
  LateKeyHost desktop;
  demo::RecordingHost recorder(desktop, (dir_ / "cut.demo").string(), Game::kVersion, kClock);
  std::vector<InputEvent> events;
  EXPECT_EQ(recorder.idle(0, 1000, events), 1000);
  recorder.finish(1000);
  recorder.clockSetTo(300);
  EXPECT_EQ(recorder.idle(400, 500, events), 400);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].at, 400);
}

}  // namespace
}  // namespace hux
