// Rewind keeps a frame in thirty and plays the others again from the one kept before them: each
// frame it shows going back is that frame as it was played, state and picture, nothing of the
// playing again reaches the host, and where the key is let go the program is the program as it
// was at that frame.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "platform/demo/script.h"
#include "platform/headless/headless_host.h"
#include "program/rewind.h"
#include "tests/support/machine.h"

namespace hux {
namespace {

std::string digestOf(Program& program, std::int64_t frame) {
  Snapshot scratch;
  std::vector<std::uint8_t> bytes;
  encodeProgram(program, frame, scratch, bytes);
  return std::to_string(std::hash<std::string_view>{}(
      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
}

std::vector<InputEvent> winningKeys() {
  std::ifstream in(HUX_SOURCE_DIR "/tests/scenario/win.script");
  std::ostringstream text;
  text << in.rdbuf();
  return demo::parseScript(text.str(), Game::kVersion).events;
}

struct Stop {};

// The state of every frame of play up to `last`, as a run without rewind plays them.
std::map<std::int64_t, std::string> straightRun(std::int64_t last) {
  HeadlessHost host;
  for (const InputEvent& e : winningKeys()) host.schedule(e);
  Program program(host, test::onGameData());
  program.runtime.setRandomDraws({0});
  SnapshotPoint point(program);
  std::map<std::int64_t, std::string> states;
  point.atFrame = [&] {
    states[point.frames()] = digestOf(program, point.frames());
    if (point.frames() == last) throw Stop{};
  };
  try {
    program.run();
  } catch (const Stop&) {
  }
  return states;
}

TEST(Rewind, ShowsEachFrameAsItWasPlayedAndPlaysOnFromWhereTheKeyIsLetGo) {
  struct Case {
    std::int64_t heldAt;  // the frame of play at which the key goes down
    int stands;           // how many times the program is shown before the key is let go
    std::int64_t endsAt;  // the frame it plays on from
  };
  const std::map<std::int64_t, std::string> played = straightRun(260);
  for (const Case& c : {
           Case{200, 1, 199},   // played again from the frame kept at 180
           Case{200, 75, 125},  // back over the frames kept at 180, 150 and 120 too
           Case{211, 2, 209},   // the first is the frame kept at 210, shown at once
           Case{40, 60, 0},     // past the oldest frame kept: it stands there
       }) {
    SCOPED_TRACE("held at " + std::to_string(c.heldAt) + " for " + std::to_string(c.stands));
    HeadlessHost host;
    for (const InputEvent& e : winningKeys()) host.schedule(e);
    RewindTap tap(host);
    Program program(tap, test::onGameData());
    program.runtime.setRandomDraws({0});
    SnapshotPoint point(program);
    int stood = 0, presented = 0, presentedBefore = 0, presentedBack = 0;
    bool back = false, done = false;
    std::optional<EmuTime> restoredAt;
    host.onPresent([&](const Frame&) { ++presented; });
    Rewind rewind(program, point, tap, "",
                  {.held =
                       [&] {
                         presentedBefore = presented;
                         return point.frames() == c.heldAt && !back;
                       },
                   .standFor =
                       [&](std::int64_t ns) {
                         back = true;
                         EXPECT_GE(ns, 0);
                         const std::int64_t frame = point.frames();
                         EXPECT_EQ(digestOf(program, frame), played.at(frame)) << "frame " << frame;
                         return ++stood < c.stands;
                       },
                   .restored =
                       [&](EmuTime at) {
                         restoredAt = at;
                         presentedBack = presented - presentedBefore;
                       },
                   .note = [](const std::string&) {}});
    point.atFrame = [&] {
      if (done) throw Stop{};
      rewind.atFrame();
      if (back && !rewind.ring().states()) ADD_FAILURE() << "the ring emptied";
      if (back && !tap.replaying() && restoredAt) {
        EXPECT_EQ(point.frames(), c.endsAt);
        EXPECT_EQ(*restoredAt, program.pc.now());
        EXPECT_EQ(digestOf(program, point.frames()), played.at(point.frames()));
        done = true;
      }
    };
    try {
      program.run();
    } catch (const Stop&) {
    }
    EXPECT_TRUE(done);
    EXPECT_EQ(stood, c.stands);
    // One picture for each frame shown going back, none of the frames played again.
    EXPECT_EQ(presentedBack, c.heldAt - c.endsAt);
  }
}

}  // namespace
}  // namespace hux
