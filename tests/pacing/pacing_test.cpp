// The pace of the game, on emulated time: it follows from the machine (two retraces a frame, the
// timer tick for fades), not from any timer of the game's own.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/pc/keyboard.h"
#include "platform/pc/timing.h"
#include "tests/support/machine.h"

namespace hux {
namespace {

constexpr EmuTime kRetraceNs = timing::kFrameNsNum / timing::kFrameNsDen;

TEST(Pacing, PlayRunsAt35FramesASecondTwoRetracesAFrame) {
  test::Rig rig({}, test::onGameData());
  rig.skipIntro();
  std::vector<EmuTime> ends;
  std::vector<std::uint64_t> retraces;
  rig.playUntil(20'000 * kNsPerMs, [&] {
    ends.push_back(rig.pc.now());
    retraces.push_back(rig.pc.retraces());
    return ends.size() > 400;
  });
  ASSERT_GT(ends.size(), 400u);
  // Leave out the first frames, which begin wherever the room's set-up left the beam.
  double seconds = static_cast<double>(ends[400] - ends[50]) / 1e9;
  EXPECT_NEAR(350 / seconds, 35.04, 35.04 * 0.01);
  EXPECT_EQ(retraces[400] - retraces[50], 700u);
}

TEST(Pacing, AFadeTakes63Or64Ticks) {
  test::Rig rig({}, test::onGameData());
  rig.display.enterGraphicsMode();
  rig.display.masterPalette.fill(63);
  for (int i = 0; i < 3; ++i) {
    std::uint32_t before = rig.pc.ticksAt(rig.pc.now());
    if (i % 2 == 0) {
      rig.display.fadeOut();
    } else {
      rig.display.fadeIn();
    }
    std::uint32_t ticks = rig.pc.ticksAt(rig.pc.now()) - before;
    EXPECT_GE(ticks, 63u);
    EXPECT_LE(ticks, 64u);
  }
}

TEST(Pacing, TonesLastTheirTimeOfAudio) {
  test::Rig rig({}, test::onGameData());
  rig.game.setUpWorld();
  rig.game.world.currentRoom = 1;
  // The train's start.
  rig.runtime.setRandomDraws({995});
  rig.game.triggerTrain();
  // The pickup, taken at its height.
  rig.game.world.hero.y = 50;
  rig.game.checkCollisions();
  // The win: its tone comes before the fade and the picture.
  rig.display.enterGraphicsMode();
  rig.host.tap(rig.pc.now() + 6'000 * kNsPerMs, keys::space);
  rig.host.tap(rig.pc.now() + 7'000 * kNsPerMs, keys::letter('y'));
  EXPECT_TRUE(rig.game.showWin());

  const std::vector<Tone>& tones = rig.host.tones();
  ASSERT_EQ(tones.size(), 3u);
  struct Expected {
    std::uint32_t hz;
    double ms;
  } expected[] = {{700, 10}, {800, 7}, {900, 100}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(tones[i].hz, expected[i].hz);
    EXPECT_NEAR(static_cast<double>(tones[i].length) / 1e6, expected[i].ms, 1.0) << tones[i].hz;
  }
}

TEST(Pacing, AKeyMovesTheHeroOnScreenWithinThreeRetraces) {
  // Key-downs at many phases of the frame: the worst one still shows within three retraces.
  EmuTime worst = 0;
  for (int phase = 0; phase < 29; ++phase) {
    test::Rig rig({}, test::onGameData());
    rig.skipIntro();
    const EmuTime keyAt = 2'500 * kNsPerMs + phase * kNsPerMs;
    rig.host.press(keyAt, keys::left);
    std::vector<EmuTime> presents;
    rig.host.onPresent([&](const Frame& f) { presents.push_back(f.at); });
    std::int16_t startX = 0;
    EmuTime frameBegan = 0, movedFrameBegan = -1;
    rig.game.beforeFrame = [&] {
      frameBegan = rig.pc.now();
      if (startX == 0) startX = rig.game.world.hero.x;
    };
    rig.playUntil(4'000 * kNsPerMs, [&] {
      if (rig.game.world.hero.x != startX) movedFrameBegan = frameBegan;
      return movedFrameBegan >= 0;
    });
    ASSERT_GE(movedFrameBegan, 0) << "phase " << phase;
    // The frame that moved him is shown at the first retrace of its own palette upload.
    auto shown = std::find_if(presents.begin(), presents.end(),
                              [&](EmuTime t) { return t > movedFrameBegan; });
    ASSERT_NE(shown, presents.end()) << "phase " << phase;
    worst = std::max(worst, *shown - keyAt);
  }
  // The figure, for comparing the moment the monitor takes its picture.
  RecordProperty("worstKeyToScreenUs", static_cast<int>(worst / 1000));
  std::printf("worst key to screen: %.3f ms\n", static_cast<double>(worst) / 1e6);
  EXPECT_LE(worst, 3 * kRetraceNs);
}

}  // namespace
}  // namespace hux
