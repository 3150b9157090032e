// What one retrace costs in the libretro core, driven by retro_run from a frontend, against one
// retrace of huxsim's headless run: the same span of the same game, the first 20 s from power-on
// (the three intro pictures, then room 1 with its creatures and trains), in turns.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/pc/file_system.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/timing.h"
#include "program/headless_game.h"
#include "tests/libretro/frontend.h"

namespace hux {
namespace {

constexpr std::int64_t kFrames = 1402;
constexpr std::int64_t kSpaces[] = {70, 140, 210};

// The data files in memory, as the core holds them.
std::shared_ptr<FileSystem> filesInMemory() {
  auto files = std::make_shared<MemoryFileSystem>();
  for (const auto& entry : std::filesystem::directory_iterator(HUX_DATA_DIR)) {
    std::ifstream in(entry.path(), std::ios::binary);
    files->put(entry.path().filename().string(),
               std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {}));
  }
  return files;
}

// huxsim's run as it is, on the data folder; or with the files in memory, to tell the core's own
// cost from what reading the files costs.
void huxsimSpan(std::shared_ptr<FileSystem> files) {
  HeadlessGame g(
      {.stopAt = timing::frameStart(kFrames), .captureFrames = false},
      {.fileSystem = files ? std::move(files) : std::make_shared<PosixFileSystem>(HUX_DATA_DIR)});
  for (std::int64_t n : kSpaces) {
    g.host.press(timing::frameStart(n), keys::space);
    g.host.release(timing::frameStart(n + 2), keys::space);
  }
  try {
    g.program.run();
  } catch (const HostStop&) {
  }
}

void coreSpan() {
  test::Frontend f(HUX_CORE_PATH);
  f.keep = false;
  for (std::int64_t n = 0; n < kFrames; ++n) {
    for (std::int64_t s : kSpaces) {
      if (n == s) f.hold(RETRO_DEVICE_ID_JOYPAD_START, true);
      if (n == s + 2) f.hold(RETRO_DEVICE_ID_JOYPAD_START, false);
    }
    f.run();
  }
}

void BM_RetroRunRetraceAgainstHuxsim(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const std::shared_ptr<FileSystem> inMemory = filesInMemory();
  double huxsimNs = 0, memoryNs = 0, coreNs = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    huxsimSpan(nullptr);
    const auto t1 = Clock::now();
    huxsimSpan(inMemory);
    const auto t2 = Clock::now();
    coreSpan();
    const auto t3 = Clock::now();
    huxsimNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
    memoryNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
    coreNs += std::chrono::duration<double, std::nano>(t3 - t2).count();
  }
  const double retraces = static_cast<double>(state.iterations()) * kFrames;
  state.counters["huxsim_retrace_us"] = huxsimNs / retraces / 1e3;
  state.counters["huxsim_in_memory_retrace_us"] = memoryNs / retraces / 1e3;
  state.counters["core_retrace_us"] = coreNs / retraces / 1e3;
  state.counters["ratio"] = coreNs / huxsimNs;
  state.counters["ratio_in_memory"] = coreNs / memoryNs;
}
BENCHMARK(BM_RetroRunRetraceAgainstHuxsim)->MinTime(2.0)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace hux
