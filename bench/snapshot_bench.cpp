// What a snapshot costs: taking one at the start of a frame, restoring it into a program, and
// the memory rewind keeps for thirty seconds of play, every frame's state.

#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <sstream>

#include "platform/demo/script.h"
#include "platform/player/rewind_ring.h"
#include "program/headless_game.h"
#include "program/rewind.h"
#include "program/snapshot.h"

namespace hux {
namespace {

constexpr EmuTime kRewindSpan = 30'000 * kNsPerMs;

// The game on the real data, played by the winning script: forty seconds through every room.
struct Playing : HeadlessGame {
  Playing()
      : HeadlessGame({.captureFrames = false},
                     {.fileSystem = std::make_shared<PosixFileSystem>(HUX_DATA_DIR)}) {
    std::ifstream in(HUX_SOURCE_DIR "/tests/scenario/win.script");
    std::ostringstream text;
    text << in.rdbuf();
    for (const InputEvent& e : demo::parseScript(text.str(), Game::kVersion).events) {
      host.schedule(e);
    }
    runtime.setRandomDraws({0});
  }
};

// Runs `m` to its frame after `until` and takes the snapshot there.
Snapshot snapshotAt(Playing& m, EmuTime until) {
  Snapshot s;
  struct Stop {};
  SnapshotPoint point(m.program);
  point.atFrame = [&] {
    if (m.pc.now() < until) return;
    takeSnapshot(m.program, point.frames(), s);
    throw Stop{};
  };
  try {
    m.program.run();
  } catch (const Stop&) {
  }
  return s;
}

void BM_SnapshotTake(benchmark::State& state) {
  Playing m;
  Snapshot s = snapshotAt(m, 5000 * kNsPerMs);
  for (auto _ : state) {
    takeSnapshot(m.program, 0, s);
    benchmark::DoNotOptimize(s.pc.vram.data());
  }
  std::vector<std::uint8_t> bytes;
  encodeSnapshot(s, bytes);
  state.counters["state_kB"] = static_cast<double>(bytes.size()) / 1024;
}
BENCHMARK(BM_SnapshotTake)->Unit(benchmark::kMicrosecond);

void BM_SnapshotRestore(benchmark::State& state) {
  Playing m;
  Snapshot s = snapshotAt(m, 5000 * kNsPerMs);
  Playing fresh;
  for (auto _ : state) {
    auto why = restoreSnapshot(fresh.program, s);
    benchmark::DoNotOptimize(why);
  }
}
BENCHMARK(BM_SnapshotRestore)->Unit(benchmark::kMicrosecond);

// A state of each frame kept in the ring for thirty seconds, over the whole winning game, and
// what the keeping costs a frame; reported as the ring's most bytes.
void BM_RewindThirtySeconds(benchmark::State& state) {
  std::size_t peak = 0, frames = 0;
  double encodeSeconds = 0;
  for (auto _ : state) {
    Playing m;
    player::RewindRing ring(kRewindSpan);
    Snapshot s;
    SnapshotPoint point(m.program);
    frames = 0;
    point.atFrame = [&] {
      auto start = std::chrono::steady_clock::now();
      keepFrame(m.program, point.frames(), s, ring);
      encodeSeconds +=
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      ++frames;
      peak = std::max(peak, ring.memoryBytes());
    };
    m.program.run();
  }
  state.counters["peak_MB"] = static_cast<double>(peak) / (1 << 20);
  state.counters["frames"] = static_cast<double>(frames);
  state.counters["keep_us_per_frame"] =
      encodeSeconds * 1e6 / static_cast<double>(frames * state.iterations());
}
BENCHMARK(BM_RewindThirtySeconds)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace hux
