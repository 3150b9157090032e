/*
 * One drawing is chosen for the wanted size and sampled into RGBA bytes, which can then be printed
 * as a C++ array. The two functions share no state; what links them is the layout of 4 bytes a
 * pixel, row by row.
 */
#include "tools/artbuild/icon.h"

#include <sstream>

namespace hux::art {

std::vector<std::uint8_t> iconPixels(const std::vector<Image>& frames, const Rgb& palette,
                                     int size) {
  const Image* pick = nullptr;
  const Image* largest = nullptr;
  for (const Image& f : frames) {
    // A width of 0 would divide by zero in the test for whole multiples.
    if (f.width <= 0) continue;
    if (!largest || f.width > largest->width) largest = &f;
    // With drawings of 16 and 32, size 48 takes the 16 (three times), since 48 / 32 leaves a
    // remainder, and size 64 takes the 32. Equal widths keep the first.
    if (size % f.width == 0 && (!pick || f.width > pick->width)) pick = &f;
  }
  if (!pick) pick = largest;
  // All zero means fully transparent, so colour 0 and a missing drawing need no writing.
  std::vector<std::uint8_t> out(static_cast<std::size_t>(size) * size * 4, 0);
  if (!pick) return out;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // Nearest sampling; for a whole multiple every source pixel becomes a sharp block.
      int sx = x * pick->width / size, sy = y * pick->height / size;
      std::uint8_t c = pick->at(sx, sy);
      std::uint8_t* p = &out[(static_cast<std::size_t>(y) * size + x) * 4];
      if (c == 0) continue;
      p[0] = palette[c * 3];
      p[1] = palette[c * 3 + 1];
      p[2] = palette[c * 3 + 2];
      p[3] = 255;
    }
  }
  return out;
}

// `rgba` must hold size x size x 4 bytes, since the array's length comes from the vector but the
// width and height from `size`.
std::string windowIconHeader(const std::vector<std::uint8_t>& rgba, int size) {
  std::ostringstream h;
  h << "#pragma once\n"
       "// The window's icon, drawn by huxartbuild from assets/icon.txt on every build.\n\n"
       "#include <cstdint>\n\n"
       "namespace hux {\n\n"
       "struct WindowIconPixels {\n"
       "  int width;\n"
       "  int height;\n"
       "  // Red, green, blue and alpha of each pixel, rows top to bottom, 4 x width bytes a row.\n"
       "  const std::uint8_t* pixels;\n"
       "};\n\n"
    << "inline constexpr std::uint8_t kWindowIconRgba[" << rgba.size() << "] = {";
  for (std::size_t i = 0; i < rgba.size(); ++i) {
    // The cast prints a number; a std::uint8_t would go out as a character. Sixteen values make a
    // line of four pixels.
    h << (i % 16 == 0 ? "\n    " : " ") << static_cast<int>(rgba[i]) << ",";
  }
  h << "\n};\n\n"
    << "inline constexpr WindowIconPixels windowIcon{" << size << ", " << size
    << ", kWindowIconRgba};\n\n"
       "}  // namespace hux\n";
  return h.str();
}

}  // namespace hux::art
