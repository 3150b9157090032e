// Fuzz target: a picture file through the decoder onto targets of several shapes, and through
// the palette reader.

#include <cstdint>
#include <iterator>
#include <vector>

#include "images/picture.h"
#include "tests/fuzz/fuzz_machine.h"

using hux::fuzz::Machine;
using hux::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static hux::fuzz::MachineHolder holder;
  Machine& m = holder.get();
  m.write("input.kyn", data, size);
  hux::Display display(m.runtime);
  hux::Pictures pictures(m.runtime, display);
  std::int32_t freeBefore = m.runtime.largestFreeBlock();

  struct Shape {
    std::uint16_t width, height;
  };
  // Targets of exactly their own size, so that the address sanitizer sees a write beyond one.
  static const Shape shapes[] = {{320, 200}, {13, 7}, {1, 1}};
  static std::vector<std::uint8_t> targets[std::size(shapes)];
  for (std::size_t i = 0; i < std::size(shapes); ++i) {
    const Shape& s = shapes[i];
    std::vector<std::uint8_t>& target = targets[i];
    target.resize(std::size_t{s.width} * s.height);
    display.targetBuffer = target.data();
    display.targetWidth = s.width;
    display.targetHeight = s.height;
    pictures.drawPicture("input.kyn");
    require(m.pc.files().openCount() == 0);
  }
  display.masterPalette.fill(0xFF);
  pictures.readPalette("input.kyn");
  for (std::uint8_t intensity : display.masterPalette) require(intensity <= 63);
  require(m.runtime.largestFreeBlock() == freeBefore);
  return 0;
}
