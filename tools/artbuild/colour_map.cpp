/*
 * PNG pixels become palette indexes here. ColourMatcher builds a sorted table of packed colours
 * once, and mapToPalette then asks it for an exact match at each pixel that is not fully
 * transparent, falling back to the nearest colour only if the options allow it. coloursUsed yields
 * flags in the form the matcher's constructor takes as its preference.
 */
#include "tools/artbuild/colour_map.h"

#include <algorithm>
#include <cstdio>

#include "tools/artbuild/palette.h"

namespace hux::art {

namespace {

// Components must lie in 0 to 255, or they would run into the neighbouring byte: (1, 2, 3) packs
// to 0x010203.
std::uint32_t key(int r, int g, int b) {
  return static_cast<std::uint32_t>(r) << 16 | static_cast<std::uint32_t>(g) << 8 |
         static_cast<std::uint32_t>(b);
}

}  // namespace

ColourMatcher::ColourMatcher(const Rgb& palette, const std::array<bool, 256>& preferred)
    : palette_(palette) {
  for (int i = 0; i < 256; ++i) {
    exact_.push_back({key(palette[i * 3], palette[i * 3 + 1], palette[i * 3 + 2]),
                      static_cast<std::uint8_t>(i)});
  }
  // Among equal colours the preferred come first, then by index; the first of each is kept.
  std::stable_sort(exact_.begin(), exact_.end(), [&](const auto& a, const auto& b) {
    if (a.first != b.first) return a.first < b.first;
    // If indexes 5, 9 and 20 share a colour and only 9 and 20 are preferred, 9 wins, because the
    // stable sort keeps index order among equals.
    return preferred[a.second] && !preferred[b.second];
  });
  // unique drops only adjacent repeats, so it relies on the sort above. The ascending order it
  // leaves is what exact needs for its binary search.
  exact_.erase(std::unique(exact_.begin(), exact_.end(),
                           [](const auto& a, const auto& b) { return a.first == b.first; }),
               exact_.end());
}

std::optional<std::uint8_t> ColourMatcher::exact(int r, int g, int b) const {
  std::uint32_t k = key(r, g, b);
  auto it = std::lower_bound(exact_.begin(), exact_.end(), k,
                             [](const auto& e, std::uint32_t v) { return e.first < v; });
  if (it == exact_.end() || it->first != k) return std::nullopt;
  return it->second;
}

std::uint8_t ColourMatcher::nearest(int r, int g, int b, bool skipZero) const {
  return nearestColour(palette_, r, g, b, skipZero);
}

Result<MappedImage> mapToPalette(const PngPixels& png, const std::string& file,
                                 const ColourMatcher& matcher, const MapOptions& options) {
  MappedImage out{Image(png.width, png.height), 0};
  for (int y = 0; y < png.height; ++y) {
    for (int x = 0; x < png.width; ++x) {
      const std::uint8_t* p = &png.rgba[(static_cast<std::size_t>(y) * png.width + x) * 4];
      // Only alpha 0 is skipped; a partly transparent pixel is mapped like a solid one.
      if (p[3] == 0) continue;
      std::optional<std::uint8_t> c = matcher.exact(p[0], p[1], p[2]);
      if (!c) {
        // The first unmatched pixel ends the whole conversion.
        if (!options.nearest) {
          char colour[8];
          std::snprintf(colour, sizeof colour, "#%02X%02X%02X", p[0], p[1], p[2]);
          return Result<MappedImage>::fail(
              file + ": pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is " + colour +
              ", not a colour of the game's palette (--nearest takes the nearest)");
        }
        c = matcher.nearest(p[0], p[1], p[2], options.sprite);
        // This counts pixels, not distinct colours.
        ++out.changed;
      }
      out.image.set(x, y, *c);
    }
  }
  return {std::move(out), {}};
}

std::array<bool, 256> coloursUsed(const std::vector<Image>& images) {
  std::array<bool, 256> used{};
  for (const Image& im : images) {
    for (std::uint8_t p : im.pixels) used[p] = true;
  }
  return used;
}

}  // namespace hux::art
