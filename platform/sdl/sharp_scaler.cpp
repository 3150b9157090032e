#include "platform/sdl/sharp_scaler.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace hux {

PictureRect pictureRect(int width, int height) {
  PictureRect r;
  if (std::int64_t{width} * 3 > std::int64_t{height} * 4) {
    r.h = height;
    r.w = std::max(1, static_cast<int>((std::int64_t{height} * 4 + 1) / 3));
  } else {
    r.w = width;
    r.h = std::max(1, static_cast<int>((std::int64_t{width} * 3 + 2) / 4));
  }
  r.x = (width - r.w) / 2;
  r.y = (height - r.h) / 2;
  return r;
}

std::vector<ScaleTap> sharpTaps(int source, int out) {
  std::int64_t s = std::max(1, source), d = std::max(1, out);
  std::int64_t multiple = (d + s - 1) / s;
  std::int64_t big = s * multiple;  // the whole-multiple enlargement
  std::vector<ScaleTap> taps(static_cast<std::size_t>(d));
  for (std::int64_t o = 0; o < d; ++o) {
    // The centre of output pixel o in the enlargement's pixels, in units of 1 / (2 d):
    // (o + 0.5) * big / d - 0.5, held at the first pixel's centre at the edge.
    std::int64_t pos = std::max<std::int64_t>(0, (2 * o + 1) * big - d);
    std::int64_t j = std::min(pos / (2 * d), big - 1);
    std::int64_t frac = j == big - 1 ? 0 : pos - j * 2 * d;
    std::int64_t from = j / multiple;
    std::int64_t next = (j + 1) / multiple;
    std::int64_t weight = next == from ? 0 : (frac * 256 + d) / (2 * d);
    if (weight >= 256) {
      from = next;
      weight = 0;
    }
    taps[static_cast<std::size_t>(o)] = {static_cast<std::uint16_t>(from),
                                         static_cast<std::uint16_t>(weight)};
  }
  return taps;
}

void SharpScaler::resize(int width, int height) {
  if (width == width_ && height == height_) return;
  width_ = std::max(1, width);
  height_ = std::max(1, height);
  columns_ = sharpTaps(kWidth, width_);
  rows_ = sharpTaps(kHeight, height_);
  wide_.assign(static_cast<std::size_t>(width_) * kHeight, 0);
  drawn_ = false;
}

void SharpScaler::scale(const std::uint8_t* pixels, const std::uint32_t* colours, std::uint8_t* out,
                        std::ptrdiff_t pitch, bool full) {
  const std::size_t w = static_cast<std::size_t>(width_);
  // A change of colours touches every row; otherwise, in play, only the rows that figures move
  // through change, and the rest of the window keeps what it has.
  full = full || !drawn_ || std::memcmp(colours, lastColours_.data(), 256 * sizeof(std::uint32_t));
  std::array<bool, kHeight> changed;
  for (int y = 0; y < kHeight; ++y) {
    const std::uint8_t* src = pixels + y * kWidth;
    changed[static_cast<std::size_t>(y)] =
        full || std::memcmp(src, lastPixels_.data() + y * kWidth, kWidth) != 0;
    if (!changed[static_cast<std::size_t>(y)]) continue;
    std::uint32_t* line = wide_.data() + static_cast<std::size_t>(y) * w;
    for (std::size_t x = 0; x < w; ++x) {
      const ScaleTap t = columns_[x];
      std::uint32_t c = colours[src[t.from]];
      line[x] = t.weight == 0 ? c : blend(c, colours[src[t.from + 1]], t.weight);
    }
  }
  written_.clear();
  for (int y = 0; y < height_; ++y) {
    const ScaleTap t = rows_[static_cast<std::size_t>(y)];
    if (!changed[t.from] && (t.weight == 0 || !changed[t.from + 1u])) continue;
    if (!written_.empty() && written_.back().first + written_.back().count == y) {
      ++written_.back().count;
    } else {
      written_.push_back({y, 1});
    }
    auto* dst = reinterpret_cast<std::uint32_t*>(out + y * pitch);
    const std::uint32_t* a = wide_.data() + std::size_t{t.from} * w;
    if (t.weight == 0) {
      std::memcpy(dst, a, w * sizeof(std::uint32_t));
    } else {
      const std::uint32_t* b = a + w;
      for (std::size_t x = 0; x < w; ++x) dst[x] = blend(a[x], b[x], t.weight);
    }
  }
  lastPixels_.assign(pixels, pixels + kWidth * kHeight);
  lastColours_.assign(colours, colours + 256);
  drawn_ = true;
}

}  // namespace hux
