/*
 * Turns palette frames into RGB pictures, moves those to and from PNG files through libpng's
 * simplified API, and marks where two pictures differ. A test passes its frame through pictureOf,
 * loads the golden with readPng and hands both to diffPictures, whose result can be saved with
 * writePng.
 */
#include "tests/frames/screen_png.h"

#include <png.h>

#include <algorithm>

namespace hux::test {

RgbPicture pictureOf(const Frame& frame) {
  RgbPicture p{320, 200, std::vector<std::uint8_t>(320 * 200 * 3)};
  for (std::size_t i = 0; i < frame.pixels.size(); ++i) {
    for (int c = 0; c < 3; ++c) {
      std::uint8_t v = frame.dac[frame.pixels[i] * 3u + c];
      // Copying the top two bits into the low ones makes the range reach both ends: 0 stays 0, 32
      // gives 130 and 63 gives 255, where a plain shift would stop at 252.
      p.rgb[i * 3 + c] = static_cast<std::uint8_t>((v << 2) | (v >> 4));
    }
  }
  return p;
}

bool readPng(const std::string& path, RgbPicture& picture) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGB;
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  // The size follows from the format, so the format has to be set first: three bytes a pixel here.
  picture.rgb.assign(PNG_IMAGE_SIZE(image), 0);
  bool ok = png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr) != 0;
  png_image_free(&image);
  return ok;
}

bool writePng(const std::string& path, const RgbPicture& picture) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(picture.width);
  image.height = static_cast<png_uint_32>(picture.height);
  image.format = PNG_FORMAT_RGB;
  return png_image_write_to_file(&image, path.c_str(), 0, picture.rgb.data(), 0, nullptr) != 0;
}

PictureDiff diffPictures(const RgbPicture& actual, const RgbPicture& golden) {
  PictureDiff d;
  d.picture = golden;
  // With different sizes no pixels are compared: the box spans the whole golden, which stays
  // undimmed, and the count is at least 1, so that an empty actual picture cannot pass as equal.
  if (actual.width != golden.width || actual.height != golden.height) {
    d.differing = static_cast<long>(std::max(actual.width * actual.height, 1));
    d.right = golden.width - 1;
    d.bottom = golden.height - 1;
    return d;
  }
  // The box starts inside out, so the first differing pixel sets all four sides.
  d.left = golden.width;
  d.top = golden.height;
  for (int y = 0; y < golden.height; ++y) {
    for (int x = 0; x < golden.width; ++x) {
      std::size_t i = (static_cast<std::size_t>(y) * golden.width + x) * 3;
      std::uint8_t* out = &d.picture.rgb[i];
      if (std::equal(&actual.rgb[i], &actual.rgb[i] + 3, &golden.rgb[i])) {
        for (int c = 0; c < 3; ++c) out[c] = static_cast<std::uint8_t>(out[c] / 3);
        continue;
      }
      ++d.differing;
      out[0] = 255;
      out[1] = out[2] = 0;
      d.left = std::min(d.left, x);
      d.top = std::min(d.top, y);
      d.right = std::max(d.right, x);
      d.bottom = std::max(d.bottom, y);
    }
  }
  return d;
}

}  // namespace hux::test
