// Fuzz target: a sprite-set file through the loader, every frame through the blit at the
// target's edges, and the release.

#include <array>
#include <cstdint>
#include <vector>

#include "images/sprites.h"
#include "tests/fuzz/fuzz_machine.h"

using hux::fuzz::Machine;
using hux::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static hux::fuzz::MachineHolder holder;
  Machine& m = holder.get();
  m.write("input.hux", data, size);
  hux::Display display(m.runtime);
  hux::Sprites sprites(m.runtime, display);
  std::int32_t freeBefore = m.runtime.largestFreeBlock();
  hux::SpriteSet set;
  try {
    sprites.loadSpriteSet(set, "input.hux");
  } catch (const hux::ProgramExit& e) {
    require(e.code == 1);
    holder.discard();
    return 0;
  }
  require(set.count <= hux::SpriteSet::maxFrames);

  // Each frame again in a block of exactly its own size, and a target of exactly its own size:
  // the address sanitizer then sees a read beyond a frame or a write beyond the target.
  std::vector<std::vector<std::uint8_t>> exact(set.count);
  hux::SpriteSet exactSet = set;
  for (std::size_t i = 0; i < set.count; ++i) {
    exact[i].assign(set.frames[i], set.frames[i] + set.sizes[i]);
    exactSet.frames[i] = exact[i].data();
  }
  constexpr std::int16_t kW = 37, kH = 23;
  std::vector<std::uint8_t> target(std::size_t{kW} * kH, 0);
  display.targetBuffer = target.data();
  display.targetWidth = kW;
  display.targetHeight = kH;
  constexpr std::array<std::array<std::int16_t, 2>, 12> positions = {{{0, 0},
                                                                      {-1, -1},
                                                                      {kW - 1, kH - 1},
                                                                      {kW, 0},
                                                                      {0, kH},
                                                                      {-40, 5},
                                                                      {5, -30},
                                                                      {-300, -300},
                                                                      {32767, 32767},
                                                                      {-32768, -32768},
                                                                      {kW / 2, kH / 2},
                                                                      {-2, kH - 2}}};
  for (int n = 0; n <= set.count + 1; ++n) {
    for (const auto& p : positions) sprites.drawSprite(exactSet, n, p[0], p[1]);
  }
  // And once from the loaded blocks themselves onto the screen.
  display.initVBlocks();
  for (int n = 1; n <= set.count; ++n) sprites.drawSprite(set, n, -3, 190);

  sprites.freeSpriteSet(set);
  require(m.runtime.largestFreeBlock() == freeBefore);
  return 0;
}
