// What a change of the whole picture costs the desktop host's sharp scaler (fades, room changes
// and the start draw every pixel anew), at the default window and at full HD, and what the
// figures' box of a frame of walking costs.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "platform/sdl/sharp_scaler.h"

namespace hux {
namespace {

void BM_SharpScalerWholePicture(benchmark::State& state) {
  const PictureRect r =
      pictureRect(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  std::mt19937 rng(1);
  std::vector<std::uint8_t> picture(SharpScaler::kWidth * SharpScaler::kHeight);
  for (auto& p : picture) p = static_cast<std::uint8_t>(rng());
  std::uint32_t colours[256];
  for (auto& c : colours) c = rng();
  std::vector<std::uint32_t> out(static_cast<std::size_t>(r.w) * r.h);
  SharpScaler scaler;
  scaler.resize(r.w, r.h);
  for (auto _ : state) {
    scaler.scale(picture.data(), colours, reinterpret_cast<std::uint8_t*>(out.data()), r.w * 4);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_SharpScalerWholePicture)
    ->Args({960, 720})
    ->Args({1920, 1080})
    ->Unit(benchmark::kMicrosecond);

// The walking figures' box (124 x 34 pixels), the change of a frame of play, drawn again and again
// at the default window.
void BM_SharpScalerWalkingBox(benchmark::State& state) {
  std::mt19937 rng(1);
  std::vector<std::uint8_t> picture(SharpScaler::kWidth * SharpScaler::kHeight);
  for (auto& p : picture) p = static_cast<std::uint8_t>(rng());
  std::uint32_t colours[256];
  for (auto& c : colours) c = rng();
  std::vector<std::uint32_t> out(960 * 720);
  SharpScaler scaler;
  scaler.resize(960, 720);
  scaler.scale(picture.data(), colours, reinterpret_cast<std::uint8_t*>(out.data()), 960 * 4);
  for (auto _ : state) {
    scaler.scale(picture.data(), colours, reinterpret_cast<std::uint8_t*>(out.data()), 960 * 4,
                 {98, 130, 124, 34});
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_SharpScalerWalkingBox)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace hux
