// The display mode and the palette: BIOS calls, uploads at the retrace, fades paced by the tick.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "display/display.h"
#include "platform/pc/timing.h"
#include "tests/display/display_fixture.h"

namespace hux {
namespace {

using test::Machine;

Palette filled(std::uint8_t value) {
  Palette p;
  p.fill(value);
  return p;
}

std::array<std::uint8_t, 768> dacOf(Pc& pc) {
  return pc.dac();
}

TEST(DisplayMode, WithoutADisplayNothingIsChangedAndNoPortIsTouched) {
  Machine m({}, test::withoutDisplay());
  Display display(m.runtime);
  EXPECT_FALSE(display.enterGraphicsMode());
  EXPECT_EQ(m.pc.videoMode(), 0x03);
  // Every port access takes bus time: a clock still at 0 saw none.
  EXPECT_EQ(m.pc.now(), 0);
  EXPECT_EQ(dacOf(m.pc), filled(0));
}

TEST(DisplayMode, GraphicsModeStartsWithEveryColourBlack) {
  Machine m;
  Display display(m.runtime);
  display.uploadPalette(filled(40));
  ASSERT_EQ(dacOf(m.pc), filled(40));
  EXPECT_TRUE(display.enterGraphicsMode());
  EXPECT_EQ(m.pc.videoMode(), 0x13);
  EXPECT_EQ(dacOf(m.pc), filled(0));
}

TEST(DisplayMode, TextModeIsRestoredWith400LinesForTheNextSet) {
  Machine m;
  Display display(m.runtime);
  ASSERT_TRUE(display.enterGraphicsMode());
  display.restoreTextMode();
  EXPECT_EQ(m.pc.videoMode(), 0x03);
  EXPECT_EQ(m.host.mode(), 0x03);
  EXPECT_EQ(m.pc.textScanLinesSetting(), 2);
}

TEST(PaletteUpload, EachHalfWaitsForItsOwnRetrace) {
  Machine m;
  Display display(m.runtime);
  ASSERT_TRUE(display.enterGraphicsMode());
  std::uint64_t before = m.pc.retraces();
  std::vector<std::array<std::uint8_t, 768>> shown;
  m.host.onPresent([&](const Frame& f) { shown.push_back(f.dac); });

  display.uploadPalette(filled(40));

  EXPECT_EQ(dacOf(m.pc), filled(40));
  EXPECT_TRUE(m.pc.interruptsEnabled());
  // The first half outlasts the sync pulse, so the second half goes out at the next retrace,
  // and that retrace shows the palette half new and half old.
  EXPECT_EQ(m.pc.retraces(), before + 2);
  ASSERT_FALSE(shown.empty());
  const auto& between = shown.back();
  EXPECT_TRUE(std::all_of(between.begin(), between.begin() + 384, [](auto v) { return v == 40; }));
  EXPECT_TRUE(std::all_of(between.begin() + 384, between.end(), [](auto v) { return v == 0; }));
}

TEST(PaletteUpload, MasterAndBlackOut) {
  Machine m;
  Display display(m.runtime);
  for (std::size_t i = 0; i < 768; ++i)
    display.masterPalette[i] = static_cast<std::uint8_t>(i % 64);
  display.setMasterPalette();
  EXPECT_EQ(dacOf(m.pc), display.masterPalette);
  display.blackOut();
  EXPECT_EQ(dacOf(m.pc), filled(0));
}

TEST(FadeLevels, ScaleByLevelOver64RoundingDown) {
  struct Case {
    std::uint8_t intensity, level, expected;
  };
  std::vector<Case> cases = {{63, 64, 63}, {1, 64, 1}, {1, 63, 0}, {1, 1, 0},
                             {32, 32, 16}, {0, 64, 0}, {63, 1, 0}};
  for (int level = 1; level <= 63; ++level) {
    cases.push_back({63, static_cast<std::uint8_t>(level), static_cast<std::uint8_t>(level - 1)});
  }
  for (const Case& c : cases) {
    Palette p{};
    p[5] = c.intensity;
    EXPECT_EQ(scaledPalette(p, c.level)[5], c.expected)
        << int{c.intensity} << " at level " << int{c.level};
  }
}

// The palettes the monitor showed in one colour, each shown once in a row: with a master palette
// of one intensity every complete upload shows as one such palette, while a retrace between the
// two halves of an upload shows two intensities.
std::vector<int> uniformSteps(const std::vector<std::array<std::uint8_t, 768>>& shown) {
  std::vector<int> steps;
  for (const auto& dac : shown) {
    if (!std::all_of(dac.begin(), dac.end(), [&](auto v) { return v == dac[0]; })) continue;
    if (steps.empty() || steps.back() != dac[0]) steps.push_back(dac[0]);
  }
  return steps;
}

TEST(Fades, StepThroughEveryLevelInTurn) {
  Machine m;
  Display display(m.runtime);
  ASSERT_TRUE(display.enterGraphicsMode());
  display.masterPalette = filled(63);
  std::vector<std::array<std::uint8_t, 768>> shown;
  m.host.onPresent([&](const Frame& f) { shown.push_back(f.dac); });

  display.fadeOut();
  EXPECT_EQ(dacOf(m.pc), filled(0));
  display.fadeIn();
  EXPECT_EQ(dacOf(m.pc), filled(63));
  m.pc.advanceBy(100 * kNsPerMs);

  // The black of the mode set is already on the monitor when the hook starts watching, and a
  // retrace that would show the same colours again shows nothing new.
  std::vector<int> expected;
  for (int v = 63; v >= 0; --v) expected.push_back(v);
  for (int v = 1; v <= 63; ++v) expected.push_back(v);
  EXPECT_EQ(uniformSteps(shown), expected);
}

TEST(Fades, ArePacedByTheTickAndTheSecondWaitsForAFreshOne) {
  Machine m;
  Display display(m.runtime);
  std::int32_t start = static_cast<std::int32_t>(m.pc.ticksAt(m.pc.now()));
  ASSERT_GT(start, 0);

  // The first fade's first step finds the count past the stored 0 and does not wait.
  display.fadeOut();
  EXPECT_EQ(display.lastFadeTick, start + 63);

  // Called within the tick of fadeOut's last step, fadeIn waits for the next tick first: all
  // 64 of its steps wait.
  ASSERT_EQ(m.pc.ticksAt(m.pc.now()), static_cast<std::uint32_t>(display.lastFadeTick));
  display.fadeIn();
  EXPECT_EQ(display.lastFadeTick, start + 63 + 64);
}

TEST(Fades, AFadeAcrossMidnightStillTakesOneTickAStep) {
  // A fade still waiting after 10 s would be waiting for the count to come round again.
  HeadlessHost::Options options;
  options.stopAt = 10'000 * kNsPerMs;
  Machine m(test::startingAt({23, 59, 59, 0}), options);
  Display display(m.runtime);
  std::uint32_t start = m.pc.ticksAt(0);
  ASSERT_GT(start + 63, timing::kTicksPerDay);
  display.lastFadeTick = static_cast<std::int32_t>(start);

  EXPECT_NO_THROW(display.fadeOut());

  EXPECT_EQ(display.lastFadeTick, static_cast<std::int32_t>((start + 64) % timing::kTicksPerDay));
  EXPECT_LT(m.pc.now(), timing::tickStart(66));
}

}  // namespace
}  // namespace hux
