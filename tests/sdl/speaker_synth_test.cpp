// The speaker's samples: edges where the emulated clock put them, a wave that runs on across
// buffers, and a sound clock that follows the emulated one without racing to catch up.

#include "platform/speaker_synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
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

TEST(SpeakerSynth, TheVolumeScalesTheWaveAndLeavesSilenceAtZero) {
  SpeakerSynth synth(kRate, kLatency);
  synth.setVolume(50);
  synth.change(5 * kNsPerMs, 1'193'182 / 1000);
  synth.change(12 * kNsPerMs, 0);
  std::vector<std::int16_t> s = play(synth, 960, 256);
  int loudest = 0;
  for (std::int16_t v : s) loudest = std::max(loudest, std::abs(int{v}));
  EXPECT_EQ(loudest, SpeakerSynth::kAmplitude / 2);
  EXPECT_EQ(s[240], SpeakerSynth::kAmplitude / 2);
  EXPECT_EQ(std::count(s.begin(), s.begin() + 240, 0), 240);
  EXPECT_EQ(std::count(s.begin() + 577, s.end(), 0), 960 - 577);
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

TEST(SpeakerSynth, AToneWhoseStartCameLateSoundsAtOnceForItsWholeLength) {
  SpeakerSynth synth(kRate, kLatency);
  std::vector<std::int16_t> s(1024);
  synth.render(s.data(), 256, kLatency);
  // Both edges of a 7 ms tone, the start already played past.
  synth.change(2 * kNsPerMs, 1000);
  synth.change(9 * kNsPerMs, 0);
  for (std::size_t at = 256; at < s.size(); at += 256) {
    synth.render(s.data() + at, 256, kLatency + static_cast<EmuTime>(at) * kSampleNs);
  }
  EXPECT_EQ(s[256], SpeakerSynth::kAmplitude);
  std::size_t end = 256;
  while (end < s.size() && (s[end] != 0 || s[end + 1] != 0)) ++end;
  EXPECT_NEAR(static_cast<double>(end - 256), 336, 1);

  // A tone that ends late ends at once: its samples are gone to the card.
  synth.change(20 * kNsPerMs, 1000);
  synth.render(s.data(), 256, kLatency + 1024 * kSampleNs);
  EXPECT_NE(s[255], 0);
  synth.change(21 * kNsPerMs, 0);
  synth.render(s.data(), 256, kLatency + 1280 * kSampleNs);
  EXPECT_EQ(s[0], 0);
}

TEST(SpeakerSynth, TheSoundClockMovesInSilenceHoldsWhileAToneSoundsAndJumpsAfterAPause) {
  SpeakerSynth synth(kRate, kLatency);
  std::vector<std::int16_t> out(480);  // 10 ms buffers
  synth.render(out.data(), out.size(), kLatency);
  const EmuTime span = EmuTime{480} * 1'000'000'000 / kRate;
  EXPECT_EQ(synth.soundClock(), span);

  // The real clock is 4 ms further on than the sound; the speaker is silent, so a quarter of it
  // is made up at once. A tone starts in this buffer.
  synth.change(2 * span - kNsPerMs, 1000);
  synth.render(out.data(), out.size(), kLatency + span + 4 * kNsPerMs);
  EXPECT_EQ(synth.soundClock(), 2 * span + kNsPerMs);

  // While it sounds, running 2 ms early or 10 ms late is left alone: the tone keeps its length.
  synth.render(out.data(), out.size(), kLatency + 2 * span - kNsPerMs);
  EXPECT_EQ(synth.soundClock(), 3 * span + kNsPerMs);
  synth.render(out.data(), out.size(), kLatency + 3 * span + 11 * kNsPerMs);
  EXPECT_EQ(synth.soundClock(), 4 * span + kNsPerMs);
  // So is running early by more than the slack while the tone is young.
  synth.render(out.data(), out.size(), kLatency + 4 * span - 4 * kNsPerMs);
  EXPECT_EQ(synth.soundClock(), 5 * span + kNsPerMs);
  // Once it has sounded 30 ms, it is steered back by at most a sixteenth of a buffer.
  synth.render(out.data(), out.size(), kLatency + 5 * span - 4 * kNsPerMs);
  EXPECT_EQ(synth.soundClock(), 6 * span + kNsPerMs - span / 16);

  // A second's pause: the sound goes on from the new moment instead of hurrying through it.
  synth.render(out.data(), out.size(), kLatency + 7 * span + 1000 * kNsPerMs);
  EXPECT_EQ(synth.soundClock(), 7 * span + 1000 * kNsPerMs + span);
}

// Where a tone from `from` to `to` (emulated ns, the first sample being moment 0) must sound: from
// the first sample at or after `from` to the first at or after `to`.
std::size_t sampleOf(EmuTime t) {
  return static_cast<std::size_t>((t * kRate + 999'999'999) / 1'000'000'000);
}

// The first and one past the last sounding sample at or after `from`.
std::pair<std::size_t, std::size_t> toneAt(const std::vector<std::int16_t>& s, std::size_t from) {
  while (from < s.size() && s[from] == 0) ++from;
  std::size_t end = from, last = from;
  // A sample an edge halves is 0 too; silence is a run of them.
  while (end < s.size() && end < last + 4) {
    if (s[end] != 0) last = end;
    ++end;
  }
  return {from, last + 1};
}

TEST(SpeakerSynth, EdgesFallOnTheSampleOfTheirMomentAcrossBufferBoundaries) {
  // The pickup and the train tones, started at moments a third of a sample apart across more
  // than two buffers of every size, played in buffers of the device's usual sizes.
  struct Tone {
    std::uint32_t divisor;
    EmuTime length;
  };
  for (Tone tone : {Tone{1'193'182 / 800, 7 * kNsPerMs}, Tone{1'193'182 / 700, 10 * kNsPerMs}}) {
    for (std::size_t chunk : {256u, 97u, 1024u}) {
      for (int k = 0; k < 3 * 1024; k += 7) {
        const EmuTime from = 5 * kNsPerMs + k * kSampleNs / 3, to = from + tone.length;
        SpeakerSynth synth(kRate, kLatency);
        synth.change(from, tone.divisor);
        synth.change(to, 0);
        std::vector<std::int16_t> s = play(synth, 4096, chunk);
        auto [start, end] = toneAt(s, 0);
        SCOPED_TRACE(testing::Message() << "chunk " << chunk << ", tone from " << from << " ns");
        ASSERT_EQ(start, sampleOf(from));
        EXPECT_EQ(s[start], SpeakerSynth::kAmplitude);  // the gate opens on a rising edge
        // The last sample may be one an edge halves.
        EXPECT_GE(end + 1, sampleOf(to));
        EXPECT_LE(end, sampleOf(to));
        EXPECT_EQ(toneAt(s, end).first, s.size());
      }
    }
  }
}

// A sound card whose own clock runs apart from the real one, as it asks for buffers, and a
// program that hands each change over only when the real clock has reached its moment, a little
// late: tones at many moments keep their emulated lengths to the sample.
TEST(SpeakerSynth, TonesKeepTheirLengthsWhenTheSoundCardsPaceDrifts) {
  struct Card {
    const char* name;
    EmuTime bufferEvery;  // real ns between the card's calls for 256 samples
    EmuTime jitter;       // how far a call may come late, at most
    int burst;            // buffers asked for at once
  };
  const EmuTime buffer = 256 * EmuTime{1'000'000'000} / kRate;  // 5.33 ms
  const EmuTime latency = buffer + 6 * kNsPerMs;                // less than the SDL host's
  for (Card card : {Card{"SDL's disk driver, 6 % fast", 5'050'000, 100'000, 1},
                    Card{"3 % slow, jittery", buffer * 103 / 100, 2'000'000, 1},
                    Card{"on time", buffer, 0, 1}, Card{"two buffers at a time", buffer, 0, 2}}) {
    SCOPED_TRACE(card.name);
    struct Tone {
      EmuTime from, to;
    };
    std::vector<Tone> tones;
    std::vector<std::pair<EmuTime, std::uint32_t>> changes;
    for (int i = 0; i < 100; ++i) {
      const bool pickup = i % 2 == 0;
      const EmuTime from = 20 * kNsPerMs + EmuTime{i} * 37'345'678;
      const EmuTime to = from + (pickup ? 7 : 10) * kNsPerMs;
      tones.push_back({from, to});
      changes.push_back({from, pickup ? 1'193'182u / 800 : 1'193'182u / 700});
      changes.push_back({to, 0});
    }
    SpeakerSynth synth(kRate, latency);
    std::vector<std::int16_t> s;
    std::size_t posted = 0;
    std::uint32_t noise = 12345;
    for (int k = 0; s.size() < 48'000 * 4; ++k) {
      noise = noise * 1'103'515'245 + 12'345;
      const EmuTime now = EmuTime{k / card.burst * card.burst} * card.bufferEvery +
                          (card.jitter ? static_cast<EmuTime>(noise >> 8) % card.jitter : 0);
      // The program runs a millisecond behind the real clock.
      while (posted < changes.size() && changes[posted].first + kNsPerMs <= now) {
        synth.change(changes[posted].first, changes[posted].second);
        ++posted;
      }
      std::vector<std::int16_t> out(256);
      synth.render(out.data(), out.size(), now);
      s.insert(s.end(), out.begin(), out.end());
    }
    std::size_t at = 0;
    for (const Tone& t : tones) {
      auto [start, end] = toneAt(s, at);
      ASSERT_LT(start, s.size());
      const auto length = static_cast<std::int64_t>(end - start);
      const auto expected = static_cast<std::int64_t>(sampleOf(t.to - t.from));
      EXPECT_NEAR(static_cast<double>(length), static_cast<double>(expected), 1)
          << "tone from " << t.from << " ns";
      at = end;
    }
    EXPECT_EQ(toneAt(s, at).first, s.size());
  }
}

}  // namespace
}  // namespace hux
