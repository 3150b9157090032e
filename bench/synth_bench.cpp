// What the speaker's sound costs the audio thread: a second of audio at 48 kHz rendered in the
// sound card's 256-sample buffers, silent, and with a tone sounding throughout.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "platform/speaker_synth.h"

namespace {

constexpr int kRate = 48'000;
constexpr std::size_t kBuffer = 256;

void renderSecond(benchmark::State& state, std::uint32_t divisor) {
  hux::SpeakerSynth synth(kRate, 10 * hux::kNsPerMs);
  synth.change(0, divisor);
  std::vector<std::int16_t> out(kBuffer);
  hux::EmuTime now = 10 * hux::kNsPerMs;
  for (auto _ : state) {
    for (int k = 0; k < kRate / static_cast<int>(kBuffer); ++k) {
      synth.render(out.data(), out.size(), now);
      now += hux::EmuTime{kBuffer} * 1'000'000'000 / kRate;
      benchmark::DoNotOptimize(out.data());
    }
  }
}

void BM_SpeakerSilenceSecond(benchmark::State& state) {
  renderSecond(state, 0);
}
BENCHMARK(BM_SpeakerSilenceSecond);

void BM_SpeakerToneSecond(benchmark::State& state) {
  renderSecond(state, 1'193'182 / 800);
}
BENCHMARK(BM_SpeakerToneSecond);

}  // namespace
