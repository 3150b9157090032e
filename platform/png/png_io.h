#pragma once
// PNG files through libpng, for every program that writes or reads a picture: the game's
// screenshots, huxsim's screen dumps, the art builder and huxtool. Indexed images in a
// 256-colour palette and true-colour images out, indexed or true-colour images in.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace hux::png {

// 256 colours of 8-bit red, green and blue.
using Rgb = std::array<std::uint8_t, 768>;

// Writes `width` x `height` colour numbers (rows top to bottom) as an 8-bit indexed PNG with all
// 256 colours of `palette`; with `zeroTransparent` colour 0 is marked fully transparent.
// Returns "" or a one-line reason.
std::string writeIndexedPng(const std::string& path, int width, int height,
                            const std::uint8_t* pixels, const Rgb& palette, bool zeroTransparent);

// Writes `rgba` (width x height pixels of red, green, blue and alpha, rows top to bottom) as an
// 8-bit RGBA PNG. Returns "" or a one-line reason.
std::string writeRgbaPng(const std::string& path, int width, int height,
                         const std::vector<std::uint8_t>& rgba);

struct PngPixels {
  int width = 0;
  int height = 0;
  // Indexed files: one palette index a pixel, and the file's palette (unused entries black).
  bool indexed = false;
  std::vector<std::uint8_t> indices;
  Rgb palette{};
  int paletteSize = 0;
  // Every file: red, green, blue and alpha of each pixel.
  std::vector<std::uint8_t> rgba;
};

// The pixels, or a one-line reason why there are none.
struct PngRead {
  std::optional<PngPixels> value;
  std::string error;
};

// Reads any PNG. Fails with a one-line reason for a file that is missing, not a PNG or damaged,
// and for one larger than 4096 x 4096.
PngRead readPng(const std::string& path);

}  // namespace hux::png
