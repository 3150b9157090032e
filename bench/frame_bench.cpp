// What one frame of play costs on the headless host with the real data files, against its
// floor: the same file reads done raw and the two full-screen copies that no frame can avoid.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "program/headless_game.h"

namespace hux {
namespace {

// The game on the headless host, in the last room (three creatures, the pickup) with the train
// running and five lives.
struct Rig : HeadlessGame {
  Rig() : HeadlessGame({.captureFrames = false}, {.currentDirectory = HUX_DATA_DIR}) {
    display.enterGraphicsMode();
    pictures.readPalette("rw0.kyn");
    display.initVBlocks();
    display.allocVBlock(game.world.backBuffer, 320, 200);
    display.allocVBlock(game.world.backgroundBlock, 320, 200);
    game.setUpWorld();
    game.world.currentRoom = 15;
    pictures.drawPicture(game.room().background);
    display.targetToBlock(game.world.backgroundBlock);
  }

  void frame() {
    // The train is kept running: a stopped one would make the frame cheaper than play's worst.
    game.room().props[kTrainSlot].active = true;
    game.updateMotion();
    game.checkCollisions();
    game.drawFrame();
  }

  // Every sprite file that one such frame reads.
  std::vector<std::string> filesOfAFrame() {
    std::vector<std::string> files;
    Room& r = game.room();
    for (std::int16_t s = 1; s <= 5; ++s) {
      if (r.props[s].active) files.push_back(r.props[s].spriteFile.str());
    }
    for (const Actor& a : r.actors) {
      if (a.active) files.push_back(a.spriteFile.str());
    }
    files.push_back(game.world.hero.spriteFile.str());
    for (int i = 0; i < game.world.hero.lives; ++i) files.push_back("huxself.hux");
    return files;
  }
};

// The same opens, reads and closes straight on the operating system: a sprite set is read as
// the game reads it, a size and then its frame, record after record.
void floorOf(const std::vector<std::string>& paths, std::vector<std::uint8_t>& buf,
             std::vector<std::uint8_t>& a, std::vector<std::uint8_t>& b) {
  for (const std::string& p : paths) {
    int fd = ::open(p.c_str(), O_RDONLY);
    if (fd < 0) continue;
    for (;;) {
      std::uint8_t size[2];
      if (::read(fd, size, 2) < 2) break;
      if (::read(fd, buf.data(), size[0] | (size[1] << 8)) <= 0) break;
    }
    ::close(fd);
  }
  std::memcpy(b.data(), a.data(), a.size());
  std::memcpy(a.data(), b.data(), a.size());
  benchmark::DoNotOptimize(a.data());
  benchmark::DoNotOptimize(b.data());
}

void BM_FrameInRoom15AgainstItsFloor(benchmark::State& state) {
  Rig rig;
  std::vector<std::string> paths;
  for (const std::string& f : rig.filesOfAFrame())
    paths.push_back(std::string(HUX_DATA_DIR) + "/" + f);
  std::vector<std::uint8_t> buf(65536), a(64000, 1), b(64000, 2);
  using Clock = std::chrono::steady_clock;
  double frameNs = 0, floorNs = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    rig.frame();
    auto t1 = Clock::now();
    floorOf(paths, buf, a, b);
    auto t2 = Clock::now();
    frameNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
    floorNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
  }
  auto n = static_cast<double>(state.iterations());
  state.counters["frame_us"] = frameNs / n / 1e3;
  state.counters["floor_us"] = floorNs / n / 1e3;
  state.counters["ratio"] = frameNs / floorNs;
}
BENCHMARK(BM_FrameInRoom15AgainstItsFloor)->MinTime(2.0);

void BM_DrawRoomBackground(benchmark::State& state) {
  Rig rig;
  for (auto _ : state) rig.pictures.drawPicture("rw3.kyn");
}
BENCHMARK(BM_DrawRoomBackground);

void BM_HeroSpriteSetLoadDrawFree(benchmark::State& state) {
  Rig rig;
  rig.display.selectTarget(rig.game.world.backBuffer);
  SpriteSet set;
  for (auto _ : state) {
    rig.sprites.loadSpriteSet(set, "huxler3.hux");
    rig.sprites.drawSprite(set, 1, 150, 150);
    rig.sprites.freeSpriteSet(set);
  }
}
BENCHMARK(BM_HeroSpriteSetLoadDrawFree);

}  // namespace
}  // namespace hux

BENCHMARK_MAIN();
