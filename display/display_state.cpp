// The display as plain data, for snapshots.

#include "display/display.h"

namespace hux {

namespace {

// Saving turns the block and target pointers into PcAddress values and restoring turns them back;
// the pixels themselves are not copied. Restoring stores whatever at() returns, so refusal() has
// to pass the same state first.
std::uint32_t pixelBytes(std::uint16_t width, std::uint16_t height) {
  // Widened before multiplying: 65,535 x 65,535 = 4,294,836,225 fits 32 unsigned bits but would
  // overflow a 32-bit int.
  return std::uint32_t{width} * height;
}

}  // namespace

DisplayState Display::save() const {
  DisplayState s;
  s.masterPalette = masterPalette;
  s.lastFadeTick = lastFadeTick;
  for (std::size_t i = 0; i < vblocks.size(); ++i) {
    const VBlock& b = vblocks[i];
    s.vblocks[i] = {b.isFree, b.x, b.y, b.width, b.height, pc_.addressOf(b.buffer)};
  }
  s.targetBuffer = pc_.addressOf(targetBuffer);
  s.targetWidth = targetWidth;
  s.targetHeight = targetHeight;
  return s;
}

std::optional<std::string> Display::refusal(const DisplayState& s) const {
  // Every block with pixels and the target must lie inside the PC's memories: the copies and
  // the decoders trust their sizes.
  for (std::size_t i = 0; i < s.vblocks.size(); ++i) {
    const VBlockState& b = s.vblocks[i];
    // An entry without pixels passes whatever its width and height; the target below gets no such
    // exemption.
    if (b.buffer == kNoAddress) continue;
    if (pc_.at(b.buffer, pixelBytes(b.width, b.height)) == nullptr) {
      // Index 0 is reported as virtual screen 1, matching vblock()'s numbering.
      return "virtual screen " + std::to_string(i + 1) + " outside the memories";
    }
  }
  if (pc_.at(s.targetBuffer, pixelBytes(s.targetWidth, s.targetHeight)) == nullptr) {
    return "a drawing target outside the memories";
  }
  return std::nullopt;
}

void Display::restore(const DisplayState& s) {
  masterPalette = s.masterPalette;
  lastFadeTick = s.lastFadeTick;
  for (std::size_t i = 0; i < vblocks.size(); ++i) {
    const VBlockState& b = s.vblocks[i];
    vblocks[i] = {b.isFree, b.x,      b.y,
                  b.width,  b.height, pc_.at(b.buffer, pixelBytes(b.width, b.height))};
  }
  // Measured from the state's size, because targetWidth and targetHeight still hold the old values
  // here.
  targetBuffer = pc_.at(s.targetBuffer, pixelBytes(s.targetWidth, s.targetHeight));
  targetWidth = s.targetWidth;
  targetHeight = s.targetHeight;
}

}  // namespace hux
