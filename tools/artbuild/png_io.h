#pragma once
// PNG files for the art builder and huxtool, through libpng: indexed images in a 256-colour
// palette and true-colour icons out, indexed or true-colour images in.

#include <string>

#include "tools/artbuild/formats.h"

namespace hux::art {

// Writes `image` as an 8-bit indexed PNG with all 256 colours of `palette`; with
// `zeroTransparent` colour 0 is marked fully transparent. Returns "" or a one-line reason.
std::string writeIndexedPng(const std::string& path, const Image& image, const Rgb& palette,
                            bool zeroTransparent);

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

// Reads any PNG. Fails with a one-line reason for a file that is missing, not a PNG or damaged,
// and for one larger than 4096 x 4096.
Result<PngPixels> readPng(const std::string& path);

}  // namespace hux::art
