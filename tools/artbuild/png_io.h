#pragma once
// The PNG files of the art builder and huxtool, in their own image types.

#include <string>

#include "platform/png/png_io.h"
#include "tools/artbuild/formats.h"

namespace hux::art {

using png::PngPixels;
using png::writeRgbaPng;

// Writes `image` as an 8-bit indexed PNG; see png::writeIndexedPng.
inline std::string writeIndexedPng(const std::string& path, const Image& image, const Rgb& palette,
                                   bool zeroTransparent) {
  return png::writeIndexedPng(path, image.width, image.height, image.pixels.data(), palette,
                              zeroTransparent);
}

// Reads any PNG; see png::readPng.
inline Result<PngPixels> readPng(const std::string& path) {
  png::PngRead read = png::readPng(path);
  return {std::move(read.value), std::move(read.error)};
}

}  // namespace hux::art
