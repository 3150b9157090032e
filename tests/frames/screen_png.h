#pragma once
// Pictures of the screen as PNG files, the way huxsim --screen writes them: each 6-bit DAC
// intensity widened to 8 bits as (v << 2) | (v >> 4).

#include <cstdint>
#include <string>
#include <vector>

#include "platform/capture.h"

namespace hux::test {

struct RgbPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // red, green, blue of each pixel, rows top to bottom
};

// The frame through its DAC colours.
RgbPicture pictureOf(const Frame& frame);

// Reads any PNG as red, green and blue; false for a file that is missing or not a PNG.
bool readPng(const std::string& path, RgbPicture& picture);
// Writes a true-colour PNG; false when the file cannot be written.
bool writePng(const std::string& path, const RgbPicture& picture);

struct PictureDiff {
  long differing = 0;  // pixels whose colour differs; every pixel when the sizes differ
  int left = 0, top = 0, right = -1, bottom = -1;  // their bounding box, inclusive
  // The golden dimmed to a third, with every differing pixel in full red.
  RgbPicture picture;
};

PictureDiff diffPictures(const RgbPicture& actual, const RgbPicture& golden);

}  // namespace hux::test
