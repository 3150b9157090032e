#pragma once
// Painted pixels back to the game's colours, by their red, green and blue, never by the number a
// paint program gave them: editors reorder and trim a PNG's palette when they save it.

#include <array>
#include <optional>
#include <string>

#include "tools/artbuild/formats.h"
#include "tools/artbuild/png_io.h"

namespace hux::art {

class ColourMatcher {
 public:
  // `preferred` marks the indices the art already uses. Where the palette holds one colour at
  // several indices, an exact match takes the lowest preferred one, else the lowest of them.
  explicit ColourMatcher(const Rgb& palette, const std::array<bool, 256>& preferred = {});

  // The index showing exactly (r, g, b), or nothing.
  std::optional<std::uint8_t> exact(int r, int g, int b) const;
  // The index nearest to (r, g, b) by squared distance, the lowest winning a tie; with
  // `skipZero` never colour 0.
  std::uint8_t nearest(int r, int g, int b, bool skipZero) const;

 private:
  Rgb palette_;
  // Exact colours to index, as (r << 16 | g << 8 | b) sorted.
  std::vector<std::pair<std::uint32_t, std::uint8_t>> exact_;
};

struct MapOptions {
  // Map colours outside the palette to the nearest instead of failing.
  bool nearest = false;
  // A sprite's frame: colour 0 is transparent, so an opaque pixel not exactly colour 0 never
  // becomes it.
  bool sprite = false;
};

struct MappedImage {
  Image image;
  // Pixels whose colour was not in the palette and was replaced by the nearest.
  int changed = 0;
};

// `png` as indices of the matcher's palette: a pixel of alpha 0 is colour 0, every other pixel
// is matched by its colour (its alpha ignored). Without `nearest`, the first pixel whose colour
// is not in the palette fails with "FILE: pixel (X, Y) is #RRGGBB, not a colour of the game's
// palette".
Result<MappedImage> mapToPalette(const PngPixels& png, const std::string& file,
                                 const ColourMatcher& matcher, const MapOptions& options);

// The indices `images` use, to prefer them where the palette repeats a colour.
std::array<bool, 256> coloursUsed(const std::vector<Image>& images);

}  // namespace hux::art
