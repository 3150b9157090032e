// The CPU scaler against a plain reading of what it promises: nearest neighbour to a whole
// multiple, then linear filtering to the output size, with black bars around a 4:3 picture.

#include "platform/sdl/sharp_scaler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace hux {
namespace {

TEST(PictureRect, IsTheLargestCentred4By3Rectangle) {
  struct Case {
    int w, h;
    PictureRect want;
  };
  // At 1000 x 720 the height allows 720 * 4 / 3 = 960 columns, and the 40 left over split into
  // bars of 20. At 641 x 480 the one spare column cannot be split, so x stays 0. At 1 x 1 neither
  // side may shrink to 0.
  for (const Case& c : {
           Case{960, 720, {0, 0, 960, 720}},
           Case{1000, 720, {20, 0, 960, 720}},
           Case{960, 800, {0, 40, 960, 720}},
           Case{1920, 1080, {240, 0, 1440, 1080}},
           Case{641, 480, {0, 0, 640, 480}},
           Case{1, 1, {0, 0, 1, 1}},
       }) {
    EXPECT_EQ(pictureRect(c.w, c.h), c.want) << c.w << " x " << c.h;
  }
}

TEST(SharpTaps, KeepEveryPixelWholeAndBlendOnlyNeighbours) {
  for (auto [source, out] :
       {std::pair{320, 960}, std::pair{200, 720}, std::pair{320, 1440}, std::pair{200, 1080},
        std::pair{320, 320}, std::pair{200, 150}, std::pair{320, 1}}) {
    SCOPED_TRACE(std::to_string(source) + " -> " + std::to_string(out));
    std::vector<ScaleTap> taps = sharpTaps(source, out);
    ASSERT_EQ(taps.size(), static_cast<std::size_t>(out));
    // Counts, for each source pixel, the output pixels that show it unblended.
    std::vector<int> pure(static_cast<std::size_t>(source), 0);
    int previous = 0;
    for (const ScaleTap& t : taps) {
      ASSERT_LT(t.from, source);
      // A weight is in 256ths of the following pixel. A full 256 would be that pixel alone, which
      // is written as the next `from` with weight 0.
      ASSERT_LT(t.weight, 256);
      // Only a blend reads `from + 1`, so the last source pixel may be named with weight 0 but not
      // with more.
      if (t.weight > 0) {
        ASSERT_LT(t.from + 1, source);
      }
      // Sources may repeat but must not step back, or the picture would fold over itself.
      EXPECT_GE(t.from, previous);
      previous = t.from;
      if (t.weight == 0) ++pure[t.from];
    }
    // A pixel shown n.6 times as large covers at least n - 1 whole output pixels: at most one
    // blended pixel at each of its edges.
    if (out >= 2 * source) {
      // For 200 -> 720 the ratio is 3.6 and the whole-number division gives 3, so each source
      // pixel needs at least 2 unblended outputs.
      for (int n : pure) EXPECT_GE(n, out / source - 1);
    }
    // At a whole multiple the enlargement is already the output size, so nothing is left to blend.
    // For 320 -> 960 outputs 0, 1 and 2 all come from pixel 0, and output 3 from pixel 1.
    if (out % source == 0 && out >= source) {
      for (int o = 0; o < out; ++o) {
        EXPECT_EQ(taps[static_cast<std::size_t>(o)].from, o / (out / source));
        EXPECT_EQ(taps[static_cast<std::size_t>(o)].weight, 0);
      }
    }
  }
}

TEST(Blend, MixesEachChannelByItsWeight) {
  // The weights 0 and 256 must return one colour exactly, with no rounding loss at either end.
  EXPECT_EQ(blend(0x11223344u, 0xFFFFFFFFu, 0), 0x11223344u);
  EXPECT_EQ(blend(0x00000000u, 0xFFFFFFFFu, 256), 0xFFFFFFFFu);
  // Half of 0xFF is 127.5 and rounds down to 0x7F. Each byte is mixed alone, so nothing carries
  // into its neighbour.
  EXPECT_EQ(blend(0xFF000000u, 0x00FF00FFu, 128), 0x7F7F007Fu);
}

// The enlargement and the linear filter, computed the slow way in floating point.
std::uint32_t reference(const std::vector<std::uint8_t>& pic, const std::uint32_t* colours,
                        int outW, int outH, int x, int y) {
  // For output pixel `o` along one axis, finds the two source pixels `a` and `b` it lies between
  // and the share `f` that `b` has in it.
  auto axis = [](int source, int out, int o, int& a, int& b, double& f) {
    // Rounds up, so the enlargement is never smaller than the output: 320 -> 1000 gives 4 and an
    // enlarged width of 1280, while 320 -> 960 gives exactly 3.
    int multiple = (out + source - 1) / source;
    int big = source * multiple;
    // Maps pixel centre to pixel centre, hence the two halves. With 1280 -> 1000, output 1 lands
    // at 1.5 * 1.28 - 0.5 = 1.42.
    double u = std::clamp((o + 0.5) * big / out - 0.5, 0.0, big - 1.0);
    int j = static_cast<int>(std::floor(u));
    int k = std::min(j + 1, big - 1);
    // Turns enlarged positions back into source pixels. At 1.42 the neighbours 1 and 2 both divide
    // by 4 to pixel 0, so the mix leaves that pixel pure. Only a pair that straddles a block edge
    // really blends.
    a = j / multiple;
    b = k / multiple;
    f = u - j;
  };
  int x0, x1, y0, y1;
  double fx, fy;
  axis(320, outW, x, x0, x1, fx);
  axis(200, outH, y, y0, y1, fy);
  std::uint32_t result = 0;
  // Works on each of the four bytes alike, so the order of the channels in a colour does not
  // matter.
  for (int shift = 0; shift < 32; shift += 8) {
    auto ch = [&](int px, int py) { return (colours[pic[py * 320 + px]] >> shift) & 0xFF; };
    double top = ch(x0, y0) * (1 - fx) + ch(x1, y0) * fx;
    double bottom = ch(x0, y1) * (1 - fx) + ch(x1, y1) * fx;
    // Rounds to the nearest value once, at the very end, where the scaler loses a little at each
    // step. The comparison therefore needs a tolerance.
    result |= static_cast<std::uint32_t>(std::lround(top * (1 - fy) + bottom * fy)) << shift;
  }
  return result;
}

TEST(SharpScaler, MatchesTheSlowReadingWithinRoundingAndKeepsToItsRows) {
  // A fixed seed gives the same picture and colours on every run, so a failure can be repeated.
  std::mt19937 rng(7);
  std::vector<std::uint8_t> pic(320 * 200);
  for (auto& p : pic) p = static_cast<std::uint8_t>(rng());
  std::uint32_t colours[256];
  for (auto& c : colours) c = rng();

  for (auto [w, h] : {std::pair{960, 720}, std::pair{1000, 750}, std::pair{333, 250}}) {
    SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
    const int pitchPixels = w + 7;  // rows farther apart than their width
    // The fill value marks memory the scaler has not touched, which the padding check below relies
    // on.
    std::vector<std::uint32_t> out(static_cast<std::size_t>(pitchPixels) * h, 0xDEADBEEFu);
    SharpScaler scaler;
    scaler.resize(w, h);
    // The pitch is given in bytes, four to a pixel, while the buffer here is indexed in whole
    // pixels.
    scaler.scale(pic.data(), colours, reinterpret_cast<std::uint8_t*>(out.data()), pitchPixels * 4);
    int worst = 0;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        std::uint32_t got = out[static_cast<std::size_t>(y) * pitchPixels + x];
        std::uint32_t want = reference(pic, colours, w, h, x, y);
        for (int shift = 0; shift < 32; shift += 8) {
          int d = std::abs(static_cast<int>((got >> shift) & 0xFF) -
                           static_cast<int>((want >> shift) & 0xFF));
          worst = std::max(worst, d);
        }
      }
      // The gap after each row must still hold the fill value, so a write even one pixel past the
      // width is caught.
      for (int x = w; x < pitchPixels; ++x) {
        ASSERT_EQ(out[static_cast<std::size_t>(y) * pitchPixels + x], 0xDEADBEEFu);
      }
    }
    // Two 8-bit weighted steps, each rounding down.
    EXPECT_LE(worst, 3);
  }
}

TEST(SharpScaler, GivesThePlainLoopsPixelsAtEveryWindowSizeTheTestsUse) {
  std::mt19937 rng(5);
  std::vector<std::uint8_t> pic(320 * 200);
  for (auto& p : pic) p = static_cast<std::uint8_t>(rng());
  std::uint32_t colours[256];
  for (auto& c : colours) c = rng();
  // These two ways blend by taps and share this check. The nearest way has its own test of whole
  // blocks.
  for (Scale scale : {Scale::sharp, Scale::smooth}) {
    // The list goes down to 5 x 3, so windows smaller than the 320 x 200 picture, where pixels
    // have to be dropped or merged, are covered as well.
    for (auto [windowW, windowH] :
         {std::pair{960, 720}, std::pair{1000, 720}, std::pair{960, 800}, std::pair{1000, 750},
          std::pair{1001, 733}, std::pair{333, 250}, std::pair{640, 480}, std::pair{800, 600},
          std::pair{800, 450}, std::pair{800, 800}, std::pair{960, 600}, std::pair{1280, 720},
          std::pair{1280, 1024}, std::pair{1920, 1080}, std::pair{320, 200}, std::pair{250, 240},
          std::pair{100, 100}, std::pair{5, 3}}) {
      // Only the picture's rectangle is scaled. The buffer is just that size, with no bars and no
      // gap between rows.
      const PictureRect r = pictureRect(windowW, windowH, scale);
      SCOPED_TRACE(std::to_string(r.w) + " x " + std::to_string(r.h));
      std::vector<std::uint32_t> out(static_cast<std::size_t>(r.w) * r.h);
      SharpScaler scaler;
      scaler.resize(r.w, r.h, scale);
      scaler.scale(pic.data(), colours, reinterpret_cast<std::uint8_t*>(out.data()), r.w * 4);
      // Each output pixel one blend at a time: the row's taps mix two widened rows, each
      // widened pixel the column's taps' two picture pixels.
      const auto columns = scale == Scale::sharp ? sharpTaps(320, r.w) : smoothTaps(320, r.w);
      const auto rows = scale == Scale::sharp ? sharpTaps(200, r.h) : smoothTaps(200, r.h);
      // Gives one pixel of picture row `row` stretched to the output width. Weight 0 must skip the
      // blend, because at the right edge `from + 1` would read past the row.
      auto widened = [&](int row, const ScaleTap& c) {
        const std::uint8_t* line = pic.data() + row * 320;
        return c.weight == 0 ? colours[line[c.from]]
                             : blend(colours[line[c.from]], colours[line[c.from + 1]], c.weight);
      };
      for (int y = 0; y < r.h; ++y) {
        const ScaleTap t = rows[static_cast<std::size_t>(y)];
        for (int x = 0; x < r.w; ++x) {
          const ScaleTap c = columns[static_cast<std::size_t>(x)];
          const std::uint32_t a = widened(t.from, c);
          // Columns are mixed first and rows second. Each blend rounds down, so the other order
          // could differ by a step and break the exact comparison. With weight 0 the row below is
          // not read, since under the last row there is none.
          const std::uint32_t want = t.weight == 0 ? a : blend(a, widened(t.from + 1, c), t.weight);
          ASSERT_EQ(out[static_cast<std::size_t>(y) * r.w + x], want) << x << ", " << y;
        }
      }
    }
  }
}

TEST(SharpScaler, NearestGivesEveryPixelTheSameWholeBlock) {
  // 960 x 720 holds 3 x 3 blocks (960 x 600); 4 x 5 blocks would be 1280 x 1000.
  EXPECT_EQ(pictureRect(960, 720, Scale::nearest), (PictureRect{0, 60, 960, 600}));
  // 1280 / 320 = 4 across and 1024 / 200 = 5 down. The 24 rows left over split into bars of 12.
  EXPECT_EQ(pictureRect(1280, 1024, Scale::nearest), (PictureRect{0, 12, 1280, 1000}));
  // Too small for whole blocks: the 4:3 picture, as the sharp way shows it.
  EXPECT_EQ(pictureRect(300, 200, Scale::nearest), pictureRect(300, 200, Scale::sharp));

  std::mt19937 rng(3);
  std::vector<std::uint8_t> pic(320 * 200);
  for (auto& p : pic) p = static_cast<std::uint8_t>(rng());
  std::uint32_t colours[256];
  for (auto& c : colours) c = rng();
  const int w = 960, h = 600;
  std::vector<std::uint32_t> out(static_cast<std::size_t>(w) * h);
  SharpScaler scaler;
  scaler.resize(w, h, Scale::nearest);
  scaler.scale(pic.data(), colours, reinterpret_cast<std::uint8_t*>(out.data()), w * 4);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // With 3 x 3 blocks, column 959 reads picture column 319 and row 599 reads row 199, the last
      // of each. The colours must match exactly, as nothing is blended.
      ASSERT_EQ(out[static_cast<std::size_t>(y) * w + x], colours[pic[(y / 3) * 320 + x / 3]])
          << x << ", " << y;
    }
  }
}

TEST(SharpScaler, DrawsOnlyWhatAChangeReachesAndEndsAsAFullDrawWould) {
  std::mt19937 rng(11);
  std::vector<std::uint8_t> before(320 * 200);
  for (auto& p : before) p = static_cast<std::uint8_t>(rng());
  std::uint32_t colours[256];
  for (auto& c : colours) c = rng();

  struct Case {
    Scale scale;
    int w, h;
    // Given in picture pixels of the 320 x 200 source, unlike `most`, which is in output pixels.
    ScreenRect change;
    PictureRect most;  // the output the change may reach at most
  };
  // In the nearest case pixel (5, 100) starts at 5 * 3 = 15 and 100 * 3 = 300 and fills 3 x 3
  // outputs, so that limit has no slack at all.
  for (const Case& c : {
           // Pixel (5, 100) covers output columns 15 to 17 and rows 360 to 363.6; the
           // filter's blends reach one output pixel further on each side.
           Case{Scale::sharp, 960, 720, {5, 100, 1, 1}, {14, 359, 5, 6}},
           Case{Scale::nearest, 960, 600, {5, 100, 1, 1}, {15, 300, 3, 3}},
           // Blurred, a pixel reaches the outputs whose filter reads it from either side.
           Case{Scale::smooth, 960, 720, {5, 100, 1, 1}, {13, 358, 7, 8}},
           Case{Scale::smooth, 1001, 733, {300, 180, 20, 20}, {936, 658, 65, 75}},
           Case{Scale::sharp, 333, 250, {0, 0, 320, 1}, {0, 0, 333, 3}},
           Case{Scale::smooth, 640, 480, {319, 199, 1, 1}, {636, 476, 4, 4}},
       }) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.scale)) + ": " + std::to_string(c.w) + " x " +
                 std::to_string(c.h));
    std::vector<std::uint8_t> after = before;
    for (int y = c.change.y; y < c.change.y + c.change.h; ++y) {
      // The exclusive or changes every pixel inside the rectangle and none outside it, so `change`
      // describes the difference exactly.
      for (int x = c.change.x; x < c.change.x + c.change.w; ++x) after[y * 320 + x] ^= 0x55;
    }
    std::vector<std::uint32_t> out(static_cast<std::size_t>(c.w) * c.h), fresh(out.size());
    // Two scalers of the same size and way: `scaler` draws the first picture and then the change,
    // while `reference` draws the second picture in one go. The name hides the function above.
    SharpScaler scaler, reference;
    scaler.resize(c.w, c.h, c.scale);
    reference.resize(c.w, c.h, c.scale);
    // The first picture is drawn whole, whatever the change says.
    EXPECT_EQ(scaler.scale(before.data(), colours, reinterpret_cast<std::uint8_t*>(out.data()),
                           c.w * 4, c.change),
              (PictureRect{0, 0, c.w, c.h}));
    // Must use the same buffer as the first draw, because the pixels outside the written rectangle
    // are kept from it.
    const PictureRect wrote = scaler.scale(
        after.data(), colours, reinterpret_cast<std::uint8_t*>(out.data()), c.w * 4, c.change);
    // The four checks hold the written rectangle inside `most`. It may be smaller, and the
    // comparison with the full draw below catches one that left out a changed pixel.
    EXPECT_GE(wrote.x, c.most.x);
    EXPECT_GE(wrote.y, c.most.y);
    EXPECT_LE(wrote.x + wrote.w, c.most.x + c.most.w);
    EXPECT_LE(wrote.y + wrote.h, c.most.y + c.most.h);
    // This is the first draw of `reference` and names no change, so it covers the whole output.
    reference.scale(after.data(), colours, reinterpret_cast<std::uint8_t*>(fresh.data()), c.w * 4);
    EXPECT_EQ(out, fresh);
    // Nothing changed: nothing drawn.
    EXPECT_EQ(scaler.scale(after.data(), colours, reinterpret_cast<std::uint8_t*>(out.data()),
                           c.w * 4, ScreenRect{}),
              PictureRect{});
  }
}

}  // namespace
}  // namespace hux
