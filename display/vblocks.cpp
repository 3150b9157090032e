#include <cstdint>
#include <cstring>
#include <string>

#include "display/display.h"

namespace hux {

namespace {

constexpr std::uint16_t kScreenWidth = 320;
constexpr std::uint16_t kScreenHeight = 200;

// `height` rows of `width` bytes, one memmove a row in row order. Rows lying end to end on both
// sides go in a single move where that gives the same bytes: the places are the same, or apart.
void moveRows(std::uint8_t* to, std::size_t toStride, const std::uint8_t* from,
              std::size_t fromStride, std::size_t width, std::size_t height) {
  std::size_t bytes = width * height;
  auto start = [](const std::uint8_t* p) { return reinterpret_cast<std::uintptr_t>(p); };
  bool apart = start(to) + bytes <= start(from) || start(from) + bytes <= start(to);
  if (toStride == width && fromStride == width && (to == from || apart)) {
    std::memmove(to, from, bytes);
    return;
  }
  for (std::size_t r = 0; r < height; ++r) {
    std::memmove(to + r * toStride, from + r * fromStride, width);
  }
}

}  // namespace

void Display::initVBlocks() {
  for (VBlock& entry : vblocks) entry.isFree = true;
  VBlock& screen = vblock(screenBlock);
  screen.isFree = false;
  screen.width = kScreenWidth;
  screen.height = kScreenHeight;
  screen.buffer = pc_.segment(Pc::kVgaSegment);
  selectTarget(screenBlock);
}

void Display::allocVBlock(std::uint8_t& number, std::uint16_t width, std::uint16_t height) {
  std::uint8_t found = 0;
  for (std::uint8_t n = 1; n <= maxVBlocks && found == 0; ++n) {
    if (vblock(n).isFree) found = n;
  }
  if (found == 0) fatalError("Not enough VBlocks");
  std::uint32_t bytes = std::uint32_t{width} * height;
  // The size travels as a 16-bit number; a larger block would silently get a cut one.
  if (bytes > 0xFFFF) {
    fatalError(
        PString("VBlock too large: " + std::to_string(width) + " x " + std::to_string(height)));
  }
  number = found;
  VBlock& entry = vblock(found);
  entry.isFree = false;
  entry.width = width;
  entry.height = height;
  reserveMemory(entry.buffer, static_cast<std::uint16_t>(bytes));
}

VBlock& Display::blockInUse(std::uint8_t number) {
  // An entry is in use once it has pixels: before initVBlocks every entry is all zero.
  if (number < 1 || number > maxVBlocks || vblock(number).isFree ||
      vblock(number).buffer == nullptr) {
    fatalError(PString("VBlock " + std::to_string(number) + " is not in use"));
  }
  return vblock(number);
}

VBlock& Display::blockInTarget(std::uint8_t number) {
  VBlock& entry = blockInUse(number);
  bool inside = entry.x >= 0 && entry.y >= 0 && entry.x + entry.width <= targetWidth &&
                entry.y + entry.height <= targetHeight;
  if (entry.width != 0 && entry.height != 0 && !inside) {
    fatalError(PString("VBlock " + std::to_string(number) + " does not fit the target"));
  }
  return entry;
}

void Display::selectTarget(std::uint8_t number) {
  const VBlock& entry = blockInUse(number);
  targetBuffer = entry.buffer;
  targetWidth = entry.width;
  targetHeight = entry.height;
}

void Display::blockToTarget(std::uint8_t number) {
  const VBlock& entry = blockInTarget(number);
  if (entry.width == 0 || entry.height == 0) return;
  // memmove: the block may be the target itself.
  std::uint8_t* to = targetBuffer + entry.y * targetWidth + entry.x;
  moveRows(to, targetWidth, entry.buffer, entry.width, entry.width, entry.height);
  pc_.wroteAt(to, std::size_t{entry.height - 1u} * targetWidth + entry.width);
}

void Display::targetToBlock(std::uint8_t number) {
  VBlock& entry = blockInTarget(number);
  if (entry.width == 0 || entry.height == 0) return;
  moveRows(entry.buffer, entry.width, targetBuffer + entry.y * targetWidth + entry.x, targetWidth,
           entry.width, entry.height);
  pc_.wroteAt(entry.buffer, std::size_t{entry.width} * entry.height);
}

void Display::reserveMemory(std::uint8_t*& block, std::uint16_t size) {
  std::int32_t largest = runtime_.largestFreeBlock();
  if (largest < size) {
    fatalError(PString("Not enough memory :" + std::to_string(size - largest) + " Byte"));
  }
  block = runtime_.reserve(size);
}

void Display::fatalError(const PString& message) {
  restoreTextMode();
  // The one line of explanation goes where a terminal expects errors.
  runtime_.writeErrorLine(message.view());
  runtime_.exit(1);
}

}  // namespace hux
