#include "images/sprites.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace hux {

namespace {

std::uint16_t word(const std::uint8_t* bytes) {
  return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}

// Eight bytes of a frame `f` over the target's `t`: every byte but 0 replaces the target's, by a
// mask of the frame's non-zero bytes.
std::uint64_t blendWord(std::uint64_t f, std::uint64_t t) {
  constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
  constexpr std::uint64_t kHigh = 0x8080808080808080ull;
  // A byte's top bit set when any of its bits is: no carry crosses into the next byte.
  std::uint64_t nonZero = (((f & kLow7) + kLow7) | f) & kHigh;
  std::uint64_t mask = (nonZero >> 7) * 0xFF;
  return (f & mask) | (t & ~mask);
}

// A row of a frame over the target, eight bytes at a time. For a frame and a target that share
// bytes (which only a snapshot can make), as it always was.
void drawRowOverlapping(const std::uint8_t* from, std::uint8_t* to, std::int64_t n) {
  std::int64_t column = 0;
  for (; column + 8 <= n; column += 8) {
    std::uint64_t f;
    std::memcpy(&f, from + column, 8);
    if (f == 0) continue;
    std::uint64_t t;
    std::memcpy(&t, to + column, 8);
    t = blendWord(f, t);
    std::memcpy(to + column, &t, 8);
  }
  for (; column < n; ++column) {
    if (from[column] != 0) to[column] = from[column];
  }
}

// The same for a frame apart from the target, in blocks of 16 (or 8) bytes, the last block
// ending at the row's end: a byte blended twice is blended once, as the frame's bytes do not
// change under the target's.
void drawRow(const std::uint8_t* from, std::uint8_t* to, std::int64_t n) {
#if defined(__SSE2__)
  if (n >= 16) {
    const __m128i zero = _mm_setzero_si128();
    auto block = [&](std::int64_t at) {
      __m128i f = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + at));
      __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(to + at));
      // Where the frame is 0 the target stays; elsewhere the frame's byte, which the OR takes.
      __m128i keep = _mm_and_si128(_mm_cmpeq_epi8(f, zero), t);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to + at), _mm_or_si128(keep, f));
    };
    std::int64_t at = 0;
    for (; at + 16 <= n; at += 16) block(at);
    if (at < n) block(n - 16);
    return;
  }
#endif
  if (n >= 8) {
    auto block = [&](std::int64_t at) {
      std::uint64_t f, t;
      std::memcpy(&f, from + at, 8);
      std::memcpy(&t, to + at, 8);
      t = blendWord(f, t);
      std::memcpy(to + at, &t, 8);
    };
    std::int64_t at = 0;
    for (; at + 8 <= n; at += 8) block(at);
    if (at < n) block(n - 8);
    return;
  }
  for (std::int64_t column = 0; column < n; ++column) {
    if (from[column] != 0) to[column] = from[column];
  }
}

}  // namespace

void Sprites::loadSpriteSet(SpriteSet& set, const PString& name) {
  PString cut = name.left(Runtime::kMaxFileName);
  std::optional<FileHandle> file = runtime_.open(cut);
  if (!file) display_.fatalError(PString("File not found " + cut.str()));
  std::uint8_t loaded = 0;
  while (loaded < SpriteSet::maxFrames) {
    std::uint8_t sizeField[2];
    if (runtime_.read(*file, sizeField, 2) < 2) break;
    std::uint16_t size = word(sizeField);
    set.sizes[loaded] = size;
    display_.reserveMemory(set.frames[loaded], size);
    // Straight into the frame's own block: sets are loaded for every figure of every frame.
    // On failure the frames read so far stay reserved and the file open: the program ends here.
    if (runtime_.read(*file, set.frames[loaded], size) < size) {
      display_.fatalError(PString("Reading error in " + cut.str()));
    }
    ++loaded;
  }
  set.count = loaded;
  runtime_.close(*file);
}

void Sprites::freeSpriteSet(SpriteSet& set) {
  for (std::size_t i = 0; i < set.count; ++i) runtime_.release(set.frames[i], set.sizes[i]);
}

void Sprites::drawSprite(const SpriteSet& set, int frameNumber, std::int16_t x, std::int16_t y) {
  if (frameNumber < 1 || frameNumber > set.count) return;
  const std::uint8_t* frame = set.frames[frameNumber - 1];
  std::int64_t blockSize = set.sizes[frameNumber - 1];
  if (blockSize < 4) return;
  std::int64_t w = word(frame);
  std::int64_t h = word(frame + 2);
  if (w == 0 || h == 0 || 4 + w * h > blockSize) return;

  std::int64_t targetW = display_.targetWidth;
  std::int64_t targetH = display_.targetHeight;
  if (x >= targetW || y >= targetH) return;
  // Against the frame's whole width and height: wholly left of or above the target.
  if (x + w <= 0 || y + h <= 0) return;
  std::int64_t skipLeft = x < 0 ? -x : 0;
  std::int64_t skipTop = y < 0 ? -y : 0;
  std::int64_t skipRight = x + w > targetW ? x + w - targetW : 0;
  std::int64_t skipBottom = y + h > targetH ? y + h - targetH : 0;
  std::int64_t visibleW = w - skipLeft - skipRight;
  std::int64_t visibleH = h - skipTop - skipBottom;

  const std::uint8_t* pixels = frame + 4;
  std::int64_t source = skipTop * w + skipLeft;
  std::int64_t destination = std::max<std::int64_t>(y, 0) * targetW + std::max<std::int64_t>(x, 0);
  auto place = [](const void* p) { return reinterpret_cast<std::uintptr_t>(p); };
  const bool apart =
      place(frame) + static_cast<std::uintptr_t>(blockSize) <= place(display_.targetBuffer) ||
      place(display_.targetBuffer) + static_cast<std::uintptr_t>(targetW * targetH) <= place(frame);
  auto row = apart ? drawRow : drawRowOverlapping;
  runtime_.pc().wroteAt(display_.targetBuffer + destination,
                        static_cast<std::size_t>((visibleH - 1) * targetW + visibleW));
  for (std::int64_t r = 0; r < visibleH; ++r) {
    row(pixels + source, display_.targetBuffer + destination, visibleW);
    source += w;
    destination += targetW;
  }
}

}  // namespace hux
