#pragma once
// Drawing on an indexed 320 x 200 image, in the palette's ramps: the primitives that the picture
// programs are made of. Everything clips at the image's edges, and everything that looks random
// comes from a fixed seed, so a picture is the same on every build.

#include <cstdint>
#include <string_view>
#include <vector>

#include "tools/artbuild/formats.h"

namespace hux::art {

// A 4 x 4 ordered-dither threshold, 0 to 15, for (x, y).
int ditherThreshold(int x, int y);

// The same value for the same (a, b, seed) on every machine.
std::uint32_t hashOf(int a, int b, int seed);

class Canvas {
 public:
  explicit Canvas(Image& image) : image_(image) {}

  void rect(int x, int y, int w, int h, std::uint8_t c);
  void outline(int x, int y, int w, int h, std::uint8_t c);
  // A raised panel of ramp `first` at `shade`: lit top and left edges, shaded bottom and right,
  // and a dark outline around it.
  void box(int x, int y, int w, int h, std::uint8_t first, int shade);
  // A gradient in one ramp from shade s0 at the top (or left) to s1 at the bottom (or right),
  // ordered-dithered between neighbouring shades.
  void vramp(int x, int y, int w, int h, std::uint8_t first, int s0, int s1);
  void hramp(int x, int y, int w, int h, std::uint8_t first, int s0, int s1);
  void line(int x0, int y0, int x1, int y1, std::uint8_t c);
  void disc(int cx, int cy, int r, std::uint8_t c);
  void ring(int cx, int cy, int r, std::uint8_t c);
  void ellipse(int cx, int cy, int rx, int ry, std::uint8_t c);
  // A filled polygon through the points (x0, y0, x1, y1, ...), even-odd.
  void polygon(const std::vector<int>& points, std::uint8_t c);
  // Staggered bricks of bw x bh with mortar between, each brick a shade near `shade`.
  void bricks(int x, int y, int w, int h, int bw, int bh, std::uint8_t first, int shade, int seed);
  // Square tiles with grout lines and a lit top edge.
  void tiles(int x, int y, int w, int h, int tw, int th, std::uint8_t first, int shade);
  // About `perMille` of the pixels of the rectangle set to c.
  void speckle(int x, int y, int w, int h, std::uint8_t c, int perMille, int seed);
  // `count` stars of the grey ramp in the rectangle, a few of them with a glow.
  void stars(int x, int y, int w, int h, int count, int seed);
  // Every pixel of `sprite` but colour 0, top-left at (x, y).
  void stamp(const Image& sprite, int x, int y);
  // Every pixel of colour 0 that touches a pixel of another colour at a side becomes c: the dark
  // outline around a figure drawn on a transparent frame. Only pixels inside the rectangle
  // change, so a part drawn again can be outlined without outlining the outline.
  void edge(std::uint8_t c, int x, int y, int w, int h);
  // Every pixel of the rectangle shifted by `delta` shades within its own ramp, clamped to the
  // ramp's ends: a shadow or a light over what is already drawn.
  void shade(int x, int y, int w, int h, int delta);

  struct TextStyle {
    int scale = 1;
    int shadow = -1;               // colour of a shadow one font pixel down and right, or none
    int outline = -1;              // colour of a one-pixel outline, or none
    int rampFirst = -1;            // fill with a vertical gradient of this ramp ...
    int rampFrom = 0, rampTo = 0;  // ... from this shade at the top to this one at the bottom
  };
  // Text with the top of its capitals at y; x of kCentre centres it on the image.
  static constexpr int kCentre = -32768;
  void text(int x, int y, std::string_view s, std::uint8_t c, const TextStyle& style);

  Image& image() { return image_; }

 private:
  Image& image_;
};

}  // namespace hux::art
