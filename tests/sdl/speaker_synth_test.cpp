// The speaker's samples: edges where the emulated clock put them, a wave that runs on across
// buffers, and a sound clock that follows the emulated one without racing to catch up.

#include "platform/sdl/speaker_synth.h"

#include <gtest/gtest.h>

#include <vector>

namespace hux {
namespace {

constexpr int kRate = 48'000;
constexpr EmuTime kLatency = 10 * kNsPerMs;
constexpr EmuTime kSampleNs = 1'000'000'000 / kRate;  // 20,833 ns, rounded down

// Renders `count` samples in buffers of `chunk`, the emulated clock moving on by exactly what
// each buffer plays, starting so that the first sample is emulated moment 0.
std::vector<std::int16_t> play(SpeakerSynth& synth, std::size_t count, std::size_t chunk) {
  std::vector<std::int16_t> out(count);
  for (std::size_t at = 0; at < count; at += chunk) {
    std::size_t n = std::min(chunk, count - at);
    EmuTime now = kLatency + static_cast<EmuTime>(at) * 1'000'000'000 / kRate;
    synth.render(out.data() + at, n, now);
  }
  return out;
}

int edges(const std::vector<std::int16_t>& s, std::size_t from, std::size_t to) {
  int n = 0;
  for (std::size_t i = from + 1; i < to; ++i) n += (s[i] > 0) != (s[i - 1] > 0);
  return n;
}

TEST(SpeakerSynth, AToneSoundsFromItsMomentToItsEndAtItsPitch) {
  SpeakerSynth synth(kRate, kLatency);
  synth.change(5 * kNsPerMs, 1'193'182 / 1000);  // 1 kHz from 5 ms
  synth.change(12 * kNsPerMs, 0);                // a 7 ms tone
  synth.change(20 * kNsPerMs, 1'193'182 / 440);
  synth.change(120 * kNsPerMs, 0);
  std::vector<std::int16_t> s = play(synth, 9600, 256);

  auto firstSounding = [&](std::size_t from) {
    while (from < s.size() && s[from] == 0) ++from;
    return from;
  };
  // A sample straddling an edge at its middle is 0 too; silence is a run of them.
  auto firstSilent = [&](std::size_t from) {
    while (from + 2 < s.size() && (s[from] != 0 || s[from + 1] != 0 || s[from + 2] != 0)) ++from;
    return from;
  };
  std::size_t start = firstSounding(0), end = firstSilent(start);
  EXPECT_NEAR(static_cast<double>(start), 240, 1);  // 5 ms at 48 kHz
  EXPECT_NEAR(static_cast<double>(end), 576, 1);    // 12 ms
  EXPECT_EQ(edges(s, start, end), 13);              // 7 periods of 1 ms, less the first rise
  std::size_t second = firstSounding(end);
  EXPECT_NEAR(static_cast<double>(second), 960, 1);
  EXPECT_NEAR(static_cast<double>(firstSilent(second)), 5760, 1);
  EXPECT_NEAR(edges(s, second, 5760), 88, 1);  // 44 periods in 100 ms
  for (std::size_t i = start; i < end; ++i) {
    ASSERT_LE(std::abs(s[i]), SpeakerSynth::kAmplitude);
  }
}

TEST(SpeakerSynth, TheWaveRunsOnAcrossBuffersAndChangesOfPitch) {
  auto run = [](std::size_t chunk) {
    SpeakerSynth synth(kRate, kLatency);
    synth.change(1 * kNsPerMs, 2712);
    synth.change(33 * kNsPerMs, 1234);  // no silence between: the same wave, a new pitch
    synth.change(77 * kNsPerMs, 2712);
    return play(synth, 4800, chunk);
  };
  std::vector<std::int16_t> whole = run(4800);
  EXPECT_EQ(run(256), whole);
  EXPECT_EQ(run(97), whole);
  // Every half period lasts at least the shorter of the two pitches' halves: at 77 ms the low
  // half has only just begun, and a wave started over there would rise again at once.
  const double shortHalf = 1234.0 / 1'193'182 / 2 * kRate;  // 24.8 samples
  std::size_t last = 0;
  for (std::size_t i = 48 + 1; i < 4800; ++i) {
    if ((whole[i] > 0) == (whole[i - 1] > 0)) continue;
    if (last != 0) {
      EXPECT_GE(static_cast<double>(i - last), shortHalf - 2) << "edge at " << i;
    }
    last = i;
  }
}

TEST(SpeakerSynth, AChangeThatCameLateSoundsAtOnce) {
  SpeakerSynth synth(kRate, kLatency);
  std::vector<std::int16_t> out(256);
  synth.render(out.data(), out.size(), kLatency);
  synth.change(kNsPerMs, 1000);  // already played past
  synth.render(out.data(), out.size(), kLatency + 256 * kSampleNs);
  EXPECT_NE(out[0], 0);
}

TEST(SpeakerSynth, TheSoundClockIsSteeredGentlyOrJumpsAfterAPause) {
  SpeakerSynth synth(kRate, kLatency);
  std::vector<std::int16_t> out(480);  // 10 ms buffers
  synth.render(out.data(), out.size(), kLatency);
  const EmuTime span = EmuTime{480} * 1'000'000'000 / kRate;
  EXPECT_EQ(synth.soundClock(), span);

  // The real clock is 4 ms further on than the sound: made up a little each buffer.
  synth.render(out.data(), out.size(), kLatency + span + 4 * kNsPerMs);
  EmuTime after = synth.soundClock();
  EXPECT_GT(after, 2 * span);
  EXPECT_LE(after, 2 * span + span / 32);

  // A second's pause: the sound goes on from the new moment instead of hurrying through it.
  synth.render(out.data(), out.size(), kLatency + 3 * span + 1000 * kNsPerMs);
  EXPECT_EQ(synth.soundClock(), 3 * span + 1000 * kNsPerMs + span);
}

}  // namespace
}  // namespace hux
