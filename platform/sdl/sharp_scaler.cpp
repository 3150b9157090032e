#include "platform/sdl/sharp_scaler.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace hux {

PictureRect pictureRect(int width, int height, Scale scale) {
  PictureRect r;
  if (scale == Scale::nearest) {
    // Whole multiples: the largest picture, and of two the same size the truer to 4:3.
    std::int64_t bestArea = 0, bestMiss = 0;
    r.w = SharpScaler::kWidth;
    r.h = SharpScaler::kHeight;
    for (int m = 1; m * SharpScaler::kWidth <= width; ++m) {
      for (int n : {m * 6 / 5, m * 6 / 5 + 1}) {
        n = std::max(n, 1);
        if (n * SharpScaler::kHeight > height) continue;
        const std::int64_t area = std::int64_t{m} * n;
        const std::int64_t miss = std::abs(5 * n - 6 * m);
        if (area > bestArea || (area == bestArea && miss < bestMiss)) {
          bestArea = area;
          bestMiss = miss;
          r.w = m * SharpScaler::kWidth;
          r.h = n * SharpScaler::kHeight;
        }
      }
    }
    if (bestArea > 0) {
      r.x = (width - r.w) / 2;
      r.y = (height - r.h) / 2;
      return r;
    }
    // A window smaller than the picture shows it as the sharp way does.
  }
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

std::vector<ScaleTap> smoothTaps(int source, int out) {
  std::int64_t s = std::max(1, source), d = std::max(1, out);
  std::vector<ScaleTap> taps(static_cast<std::size_t>(d));
  for (std::int64_t o = 0; o < d; ++o) {
    // (o + 0.5) * s / d - 0.5 in units of 1 / (2 d), held inside the picture at both edges.
    std::int64_t pos = std::max<std::int64_t>(0, (2 * o + 1) * s - d);
    std::int64_t from = std::min(pos / (2 * d), s - 1);
    std::int64_t weight = from == s - 1 ? 0 : ((pos - from * 2 * d) * 256 + d) / (2 * d);
    if (weight >= 256) {
      ++from;
      weight = 0;
    }
    taps[static_cast<std::size_t>(o)] = {static_cast<std::uint16_t>(from),
                                         static_cast<std::uint16_t>(weight)};
  }
  return taps;
}

namespace {

std::vector<ScaleTap> nearestTaps(int source, int out) {
  std::vector<ScaleTap> taps(static_cast<std::size_t>(std::max(1, out)));
  const std::int64_t s = std::max(1, source), d = static_cast<std::int64_t>(taps.size());
  for (std::int64_t o = 0; o < d; ++o) {
    taps[static_cast<std::size_t>(o)] = {static_cast<std::uint16_t>(std::min(o * s / d, s - 1)), 0};
  }
  return taps;
}

// The outputs [first, last) of an axis whose taps read a source pixel in [lo, hi).
std::pair<int, int> readersOf(const std::vector<ScaleTap>& taps, int lo, int hi) {
  int first = -1, last = -1;
  // The taps go from left to right, and a tap reads at most the pixel after its own: none
  // before the first that starts at lo - 1 or later reads the span. A small change is looked up
  // so, not walked to from the edge at every picture.
  const auto start = std::partition_point(taps.begin(), taps.end(),
                                          [lo](const ScaleTap& t) { return t.from + 1 < lo; });
  for (int o = static_cast<int>(start - taps.begin()); o < static_cast<int>(taps.size()); ++o) {
    const ScaleTap t = taps[static_cast<std::size_t>(o)];
    const int reach = t.from + (t.weight ? 1 : 0);
    if (t.from < hi && reach >= lo) {
      if (first < 0) first = o;
      last = o + 1;
    } else if (t.from >= hi) {
      break;
    }
  }
  if (first < 0) return {0, 0};
  return {first, last};
}

}  // namespace

void blendRow(const std::uint32_t* a, const std::uint32_t* b, std::uint32_t* out, std::size_t n,
              std::uint32_t weight) {
  std::size_t x = 0;
#ifdef __SSE2__
  // Four pixels at a time, each channel widened to 16 bits: a channel times its weight is at
  // most 255 x 256, and the two products add up to no more, so every step fits its lane and
  // rounds down exactly as blend() does.
  const __m128i zero = _mm_setzero_si128();
  const __m128i mine = _mm_set1_epi16(static_cast<short>(weight));
  const __m128i keep = _mm_set1_epi16(static_cast<short>(256 - weight));
  for (; x + 4 <= n; x += 4) {
    const __m128i pa = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + x));
    const __m128i pb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + x));
    const __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(pa, zero), keep),
                                     _mm_mullo_epi16(_mm_unpacklo_epi8(pb, zero), mine));
    const __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(pa, zero), keep),
                                     _mm_mullo_epi16(_mm_unpackhi_epi8(pb, zero), mine));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x),
                     _mm_packus_epi16(_mm_srli_epi16(lo, 8), _mm_srli_epi16(hi, 8)));
  }
#endif
  for (; x < n; ++x) out[x] = blend(a[x], b[x], weight);
}

void SharpScaler::widen(const std::uint32_t* rowColours, std::uint32_t* line, int x0,
                        int x1) const {
  if (pureColumns_) {
    // A width that is a whole multiple of the picture's, the default window's among them.
    int x = x0;
#ifdef __SSE2__
    // Each picture pixel k output pixels wide: four of them at a time make 4 k outputs,
    // shuffled into place, where looking each output's pixel up costs a load apiece.
    if (repeat_ >= 2 && repeat_ <= 4) {
      const int k = repeat_, block = 4 * k;
      for (; x < x1 && x % k != 0; ++x) line[x] = rowColours[firsts_[static_cast<std::size_t>(x)]];
      for (; x + block <= x1; x += block) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rowColours + x / k));
        auto* o = reinterpret_cast<__m128i*>(line + x);
        if (k == 2) {
          _mm_storeu_si128(o, _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 1, 0, 0)));
          _mm_storeu_si128(o + 1, _mm_shuffle_epi32(v, _MM_SHUFFLE(3, 3, 2, 2)));
        } else if (k == 3) {
          _mm_storeu_si128(o, _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 0, 0)));
          _mm_storeu_si128(o + 1, _mm_shuffle_epi32(v, _MM_SHUFFLE(2, 2, 1, 1)));
          _mm_storeu_si128(o + 2, _mm_shuffle_epi32(v, _MM_SHUFFLE(3, 3, 3, 2)));
        } else {
          _mm_storeu_si128(o, _mm_shuffle_epi32(v, _MM_SHUFFLE(0, 0, 0, 0)));
          _mm_storeu_si128(o + 1, _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 1, 1, 1)));
          _mm_storeu_si128(o + 2, _mm_shuffle_epi32(v, _MM_SHUFFLE(2, 2, 2, 2)));
          _mm_storeu_si128(o + 3, _mm_shuffle_epi32(v, _MM_SHUFFLE(3, 3, 3, 3)));
        }
      }
    }
#endif
    for (; x < x1; ++x) line[x] = rowColours[firsts_[static_cast<std::size_t>(x)]];
    return;
  }
  // A pure pixel is a blend of weight 0 with itself, which keeps the loop free of branches.
  int x = x0;
#ifdef __SSE2__
  const __m128i zero = _mm_setzero_si128();
  const __m128i whole = _mm_set1_epi16(256);
  for (; x + 4 <= x1; x += 4) {
    const auto* f = firsts_.data() + x;
    const auto* s = seconds_.data() + x;
    const __m128i pa =
        _mm_set_epi32(static_cast<int>(rowColours[f[3]]), static_cast<int>(rowColours[f[2]]),
                      static_cast<int>(rowColours[f[1]]), static_cast<int>(rowColours[f[0]]));
    const __m128i pb =
        _mm_set_epi32(static_cast<int>(rowColours[s[3]]), static_cast<int>(rowColours[s[2]]),
                      static_cast<int>(rowColours[s[1]]), static_cast<int>(rowColours[s[0]]));
    const auto* weights = reinterpret_cast<const __m128i*>(channelWeights_.data() + 4 * x);
    const __m128i wlo = _mm_loadu_si128(weights), whi = _mm_loadu_si128(weights + 1);
    const __m128i lo =
        _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(pa, zero), _mm_sub_epi16(whole, wlo)),
                      _mm_mullo_epi16(_mm_unpacklo_epi8(pb, zero), wlo));
    const __m128i hi =
        _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(pa, zero), _mm_sub_epi16(whole, whi)),
                      _mm_mullo_epi16(_mm_unpackhi_epi8(pb, zero), whi));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(line + x),
                     _mm_packus_epi16(_mm_srli_epi16(lo, 8), _mm_srli_epi16(hi, 8)));
  }
#endif
  for (; x < x1; ++x) {
    const auto i = static_cast<std::size_t>(x);
    line[x] = blend(rowColours[firsts_[i]], rowColours[seconds_[i]], columns_[i].weight);
  }
}

void SharpScaler::resize(int width, int height, Scale scale) {
  if (width == width_ && height == height_ && scale == mode_) return;
  width_ = std::max(1, width);
  height_ = std::max(1, height);
  mode_ = scale;
  switch (scale) {
    case Scale::sharp:
      columns_ = sharpTaps(kWidth, width_);
      rows_ = sharpTaps(kHeight, height_);
      break;
    case Scale::nearest:
      columns_ = nearestTaps(kWidth, width_);
      rows_ = nearestTaps(kHeight, height_);
      break;
    case Scale::smooth:
      columns_ = smoothTaps(kWidth, width_);
      rows_ = smoothTaps(kHeight, height_);
      break;
  }
  firsts_.resize(columns_.size());
  seconds_.resize(columns_.size());
  channelWeights_.resize(4 * columns_.size());
  pureColumns_ = true;
  for (std::size_t x = 0; x < columns_.size(); ++x) {
    const ScaleTap t = columns_[x];
    pureColumns_ = pureColumns_ && t.weight == 0;
    firsts_[x] = t.from;
    // The last column's pure pixel must not read past the row.
    seconds_[x] = static_cast<std::uint16_t>(t.weight != 0 ? t.from + 1 : t.from);
    std::fill_n(channelWeights_.begin() + static_cast<std::ptrdiff_t>(4 * x), 4, t.weight);
  }
  repeat_ = pureColumns_ && width_ % kWidth == 0 ? width_ / kWidth : 0;
  for (std::size_t x = 0; repeat_ != 0 && x < firsts_.size(); ++x) {
    if (firsts_[x] != x / static_cast<std::size_t>(repeat_)) repeat_ = 0;
  }
  wide_.assign(static_cast<std::size_t>(width_) * kHeight, 0);
  drawn_ = false;
}

PictureRect SharpScaler::scale(const std::uint8_t* pixels, const std::uint32_t* colours,
                               std::uint8_t* out, std::ptrdiff_t pitch, const ScreenRect& changed) {
  ScreenRect c = drawn_ ? changed : ScreenRect{0, 0, kWidth, kHeight};
  const int x0 = std::clamp(c.x, 0, kWidth), x1 = std::clamp(c.x + c.w, x0, kWidth);
  const int y0 = std::clamp(c.y, 0, kHeight), y1 = std::clamp(c.y + c.h, y0, kHeight);
  if (x0 == x1 || y0 == y1) return {};
  drawn_ = true;
  // The filter reads a pixel's right and lower neighbours too: every output pixel that reads
  // a changed one is drawn again, and no other.
  const auto [ox0, ox1] = readersOf(columns_, x0, x1);
  const auto [oy0, oy1] = readersOf(rows_, y0, y1);
  const std::size_t w = static_cast<std::size_t>(width_);
  // The widened rows keep every picture row; only the changed rows' changed columns move.
  const int from = columns_[static_cast<std::size_t>(ox0)].from;
  const int to = std::min<int>(columns_[static_cast<std::size_t>(ox1 - 1)].from + 1, kWidth - 1);
  std::array<std::uint32_t, kWidth> rowColours;
  for (int y = y0; y < y1; ++y) {
    const std::uint8_t* src = pixels + y * kWidth;
    for (int x = from; x <= to; ++x) rowColours[static_cast<std::size_t>(x)] = colours[src[x]];
    widen(rowColours.data(), wide_.data() + static_cast<std::size_t>(y) * w, ox0, ox1);
  }
  const std::size_t span = static_cast<std::size_t>(ox1 - ox0);
  for (int y = oy0; y < oy1; ++y) {
    const ScaleTap t = rows_[static_cast<std::size_t>(y)];
    auto* dst = reinterpret_cast<std::uint32_t*>(out + y * pitch) + ox0;
    const std::uint32_t* a = wide_.data() + std::size_t{t.from} * w + ox0;
    if (t.weight == 0) {
      std::memcpy(dst, a, span * sizeof(std::uint32_t));
    } else {
      blendRow(a, a + w, dst, span, t.weight);
    }
  }
  return {ox0, oy0, ox1 - ox0, oy1 - oy0};
}

}  // namespace hux
