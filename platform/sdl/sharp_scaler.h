#pragma once
// Sharp pixels at any window size: the 320 x 200 picture is enlarged by nearest neighbour to a
// whole multiple of itself and then brought smoothly (linear filtering) to the size it is shown
// at. Only the output pixels that straddle two picture pixels are blends, so the picture stays
// crisp without the uneven columns of a plain nearest-neighbour stretch. Written for the CPU,
// for desktops whose only renderer is a software one: each picture row is widened once, and each
// output row is then a copy of a widened row or a blend of two.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/host.h"
#include "platform/sdl/settings.h"

namespace hux {

struct PictureRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const PictureRect&) const = default;
};

// The largest 4:3 rectangle centred in a window of `width` x `height` pixels: the 320 x 200
// picture with each pixel 1.2 times as tall as wide, the rest of the window left to black bars.
// With Scale::nearest, the largest centred rectangle whose picture pixels are all m window
// pixels wide and n tall, n as near 1.2 m as fits (m, n at least 1).
PictureRect pictureRect(int width, int height, Scale scale = Scale::sharp);

// Where output pixel i of an axis takes its colour: picture pixel `from`, blended with picture
// pixel `from + 1` by `weight` / 256 (0 for a pure pixel).
struct ScaleTap {
  std::uint16_t from = 0;
  std::uint16_t weight = 0;
};

// The taps of an axis of `source` picture pixels shown as `out` output pixels (both at least 1):
// nearest neighbour to the smallest whole multiple at least as large as `out`, then linear.
std::vector<ScaleTap> sharpTaps(int source, int out);
// The same for plain linear filtering from `source` pixels to `out`.
std::vector<ScaleTap> smoothTaps(int source, int out);

// Mixes two colours of four 8-bit channels: `b` by `weight` / 256, `a` by the rest.
inline std::uint32_t blend(std::uint32_t a, std::uint32_t b, std::uint32_t weight) {
  std::uint32_t keep = 256 - weight;
  std::uint32_t rb = (((a & 0x00FF00FFu) * keep + (b & 0x00FF00FFu) * weight) >> 8) & 0x00FF00FFu;
  std::uint32_t ag =
      (((a >> 8) & 0x00FF00FFu) * keep + ((b >> 8) & 0x00FF00FFu) * weight) & 0xFF00FF00u;
  return rb | ag;
}

// Writes blend(a[i], b[i], weight) to out[i] for the `n` pixels of a row, several at a time where
// the processor can (SSE2 on x86-64), with the same result as one at a time.
void blendRow(const std::uint32_t* a, const std::uint32_t* b, std::uint32_t* out, std::size_t n,
              std::uint32_t weight);

class SharpScaler {
 public:
  static constexpr int kWidth = 320;
  static constexpr int kHeight = 200;

  // Prepares output of `width` x `height` pixels (both at least 1) in the way of `scale`; for
  // Scale::nearest the size must be whole multiples of the picture's (pictureRect gives one).
  void resize(int width, int height, Scale scale = Scale::sharp);
  int width() const { return width_; }
  int height() const { return height_; }

  // Draws the picture (320 x 200 colour numbers, row after row) in the colours of `colours` (256
  // 32-bit pixels of the output's format) into `out`, whose rows are `pitch` bytes apart: only
  // the output pixels that read a picture pixel inside `changed`, so `out` must hold the earlier
  // calls' result everywhere else. The first call after resize() draws everything. Returns the
  // output rectangle it wrote (empty when `changed` is).
  PictureRect scale(const std::uint8_t* pixels, const std::uint32_t* colours, std::uint8_t* out,
                    std::ptrdiff_t pitch, const ScreenRect& changed = {0, 0, kWidth, kHeight});

 private:
  int width_ = 0, height_ = 0;
  Scale mode_ = Scale::sharp;
  // One picture row in colours, its pixels `x0` to `x1` (output columns) widened into `line`.
  void widen(const std::uint32_t* rowColours, std::uint32_t* line, int x0, int x1) const;

  std::vector<ScaleTap> columns_, rows_;
  // Each output column's two picture pixels, and its weight for each of a pixel's four channels.
  std::vector<std::uint16_t> firsts_, seconds_, channelWeights_;
  bool pureColumns_ = false;         // no column is a blend
  int repeat_ = 0;                   // output column x shows picture pixel x / repeat_, where not 0
  std::vector<std::uint32_t> wide_;  // every picture row, widened to the output width
  bool drawn_ = false;
};

}  // namespace hux
