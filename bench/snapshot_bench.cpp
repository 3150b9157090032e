// What a snapshot costs: taking one at the start of a frame, restoring it into a program, and
// what rewind costs the game in time and memory.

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

// The winning script's keys: forty seconds through every room.
void scheduleWinningKeys(HeadlessHost& host) {
  std::ifstream in(HUX_SOURCE_DIR "/tests/scenario/win.script");
  std::ostringstream text;
  text << in.rdbuf();
  for (const InputEvent& e : demo::parseScript(text.str(), Game::kVersion).events) {
    host.schedule(e);
  }
}

PcConfig onGameData() {
  return {.fileSystem = std::make_shared<PosixFileSystem>(HUX_DATA_DIR)};
}

// The game on the real data, played by the winning script.
struct Playing : HeadlessGame {
  Playing() : HeadlessGame({.captureFrames = false}, onGameData()) {
    scheduleWinningKeys(host);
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

// The winning game played with rewind on, as a real-time host plays it (a frame in thirty kept
// in the ring, the host's answers written down for thirty seconds), and without: the whole run's
// time tells what rewind costs. Reported: rewind's most bytes, and the keeping's time a frame.
void playWinning(benchmark::State& state, bool rewindOn) {
  std::size_t peak = 0, frames = 0;
  double keepSeconds = 0;
  for (auto _ : state) {
    HeadlessHost host({.captureFrames = false});
    scheduleWinningKeys(host);
    RewindTap tap(host);
    Program program(tap, onGameData());
    program.runtime.setRandomDraws({0});
    SnapshotPoint point(program);
    Rewind rewind(program, point, tap, rewindOn ? "" : "off",
                  {.held = [] { return false; },
                   .standFor = [](std::int64_t) { return false; },
                   .restored = [](EmuTime) {},
                   .note = [](const std::string&) {}});
    frames = 0;
    point.atFrame = [&] {
      auto start = std::chrono::steady_clock::now();
      rewind.atFrame();
      keepSeconds +=
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      ++frames;
      peak = std::max(peak, rewind.ring().memoryBytes() + tap.memoryBytes());
    };
    program.run();
  }
  state.counters["frames"] = static_cast<double>(frames);
  if (!rewindOn) return;
  state.counters["peak_MB"] = static_cast<double>(peak) / (1 << 20);
  state.counters["keep_us_per_frame"] =
      keepSeconds * 1e6 / static_cast<double>(frames * state.iterations());
}

void BM_PlayWithoutRewind(benchmark::State& state) {
  playWinning(state, false);
}
BENCHMARK(BM_PlayWithoutRewind)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_RewindThirtySeconds(benchmark::State& state) {
  playWinning(state, true);
}
BENCHMARK(BM_RewindThirtySeconds)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace hux
