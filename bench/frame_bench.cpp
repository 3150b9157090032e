// What one frame of play costs on the headless host with the real data files, against two
// floors: the frame's memory work alone (the background copied into the back buffer, each
// figure's frame blitted from memory, the back buffer copied onto the screen), and that of files:
// the same file reads done raw and the two full-screen copies that no frame can avoid.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "program/headless_game.h"

namespace hux {
namespace {

// The game on the headless host, in the last room (three creatures, the pickup) with the train
// running and five lives.
struct Rig : HeadlessGame {
  Rig()
      : HeadlessGame({.captureFrames = false},
                     {.fileSystem = std::make_shared<PosixFileSystem>(HUX_DATA_DIR)}) {
    display.enterGraphicsMode();
    pictures.readPalette(kPaletteFile);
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

  // The figures of one such frame, as the frame draws them, in its order.
  struct Figure {
    std::string file;
    int frame;
    std::int16_t x, y;
  };
  std::vector<Figure> figuresOfAFrame() {
    std::vector<Figure> figures;
    Room& r = game.room();
    auto prop = [&](const Prop& p) {
      if (p.active) figures.push_back({p.spriteFile.str(), p.frame.rounded(), p.x, p.y});
    };
    for (std::int16_t s = kFirstFallingSlot; s <= kPickupSlot; ++s) prop(r.props[s]);
    prop(r.props[kBombSlot]);
    for (const Actor& a : r.actors) {
      if (a.active) figures.push_back({a.spriteFile.str(), a.frame, a.x, a.y});
    }
    const auto& h = game.world.hero;
    if (h.active) figures.push_back({h.spriteFile.str(), h.frame, h.x, h.y});
    for (int i = 1; i <= h.lives; ++i) {
      figures.push_back({kLivesIcon, 1, static_cast<std::int16_t>(12 * i - 10), 1});
    }
    return figures;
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
    for (int i = 0; i < game.world.hero.lives; ++i) files.push_back(kLivesIcon);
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

// The frames of every sprite file, read once: each a width, a height and its pixels.
struct SpriteFrame {
  int w = 0, h = 0;
  std::vector<std::uint8_t> pixels;
};
const std::vector<SpriteFrame>& framesOf(const std::string& file) {
  static std::map<std::string, std::vector<SpriteFrame>> loaded;
  auto [it, fresh] = loaded.try_emplace(file);
  if (!fresh) return it->second;
  std::ifstream in(std::string(HUX_DATA_DIR) + "/" + file, std::ios::binary);
  std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  for (std::size_t at = 0; at + 2 <= bytes.size();) {
    std::size_t size = bytes[at] | (bytes[at + 1] << 8);
    at += 2;
    if (size < 4 || at + size > bytes.size()) break;
    SpriteFrame f;
    f.w = bytes[at] | (bytes[at + 1] << 8);
    f.h = bytes[at + 2] | (bytes[at + 3] << 8);
    if (4 + static_cast<std::size_t>(f.w) * f.h > size) break;
    f.pixels.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at + 4),
                    bytes.begin() + static_cast<std::ptrdiff_t>(at + 4) + f.w * f.h);
    it->second.push_back(std::move(f));
    at += size;
  }
  return it->second;
}

// The memory work of the frame and nothing else: the background into the back buffer, each
// figure's frame from memory with colour 0 transparent and cut at the edges, the back buffer
// onto the screen.
void memoryFloorOf(const std::vector<const SpriteFrame*>& frames,
                   const std::vector<Rig::Figure>& figures, const std::vector<std::uint8_t>& bg,
                   std::vector<std::uint8_t>& back, std::vector<std::uint8_t>& screen) {
  std::memcpy(back.data(), bg.data(), back.size());
  for (std::size_t i = 0; i < figures.size(); ++i) {
    const SpriteFrame* f = frames[i];
    if (f == nullptr) continue;
    int x0 = std::max<int>(figures[i].x, 0), x1 = std::min(figures[i].x + f->w, 320);
    int y0 = std::max<int>(figures[i].y, 0), y1 = std::min(figures[i].y + f->h, 200);
    for (int y = y0; y < y1; ++y) {
      const std::uint8_t* from = f->pixels.data() + (y - figures[i].y) * f->w - figures[i].x;
      std::uint8_t* to = back.data() + y * 320;
      for (int x = x0; x < x1; ++x) {
        if (from[x] != 0) to[x] = from[x];
      }
    }
  }
  std::memcpy(screen.data(), back.data(), screen.size());
  benchmark::DoNotOptimize(screen.data());
}

void BM_FrameInRoom15AgainstItsFloors(benchmark::State& state) {
  Rig rig;
  std::vector<std::string> paths;
  for (const std::string& f : rig.filesOfAFrame())
    paths.push_back(std::string(HUX_DATA_DIR) + "/" + f);
  std::vector<std::uint8_t> buf(65536), a(64000, 1), b(64000, 2), c(64000, 3);
  using Clock = std::chrono::steady_clock;
  double frameNs = 0, fileFloorNs = 0, memoryFloorNs = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    rig.frame();
    auto t1 = Clock::now();
    floorOf(paths, buf, a, b);
    auto t2 = Clock::now();
    // The figures this frame drew, their frames looked up outside the timing.
    state.PauseTiming();
    std::vector<Rig::Figure> figures = rig.figuresOfAFrame();
    std::vector<const SpriteFrame*> frames;
    for (const Rig::Figure& f : figures) {
      const std::vector<SpriteFrame>& set = framesOf(f.file);
      frames.push_back(f.frame >= 1 && f.frame <= static_cast<int>(set.size()) ? &set[f.frame - 1]
                                                                               : nullptr);
    }
    state.ResumeTiming();
    auto t3 = Clock::now();
    memoryFloorOf(frames, figures, a, b, c);
    auto t4 = Clock::now();
    frameNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
    fileFloorNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
    memoryFloorNs += std::chrono::duration<double, std::nano>(t4 - t3).count();
  }
  auto n = static_cast<double>(state.iterations());
  state.counters["frame_us"] = frameNs / n / 1e3;
  state.counters["memory_floor_us"] = memoryFloorNs / n / 1e3;
  state.counters["ratio_memory"] = frameNs / memoryFloorNs;
  state.counters["file_floor_us"] = fileFloorNs / n / 1e3;
  state.counters["ratio_file"] = frameNs / fileFloorNs;
}
BENCHMARK(BM_FrameInRoom15AgainstItsFloors)->MinTime(2.0);

void BM_DrawRoomBackground(benchmark::State& state) {
  Rig rig;
  for (auto _ : state) rig.pictures.drawPicture(kBackground3);
}
BENCHMARK(BM_DrawRoomBackground);

void BM_HeroSpriteSetLoadDrawFree(benchmark::State& state) {
  Rig rig;
  rig.display.selectTarget(rig.game.world.backBuffer);
  SpriteSet set;
  for (auto _ : state) {
    rig.sprites.loadSpriteSet(set, kHeroSprite);
    rig.sprites.drawSprite(set, 1, 150, 150);
    rig.sprites.freeSpriteSet(set);
  }
}
BENCHMARK(BM_HeroSpriteSetLoadDrawFree);

}  // namespace
}  // namespace hux

BENCHMARK_MAIN();
