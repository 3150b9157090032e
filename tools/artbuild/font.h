#pragma once
// The game's own bitmap font: capitals and digits 7 pixels high, lower case with descenders,
// each glyph as wide as its shape and one pixel apart.

#include <string>
#include <string_view>

#include "tools/artbuild/formats.h"

namespace hux::art {

inline constexpr int kGlyphRows = 9;
// Capitals and digits stand on this row; descenders go below it.
inline constexpr int kBaselineRow = 6;

// Replaces the font with the one in `text` (the form of assets/font.txt: "glyph C" and its rows,
// '#' a pixel, '.' none). Returns "" or "line N: what is wrong", keeping the font as it was.
// Until then the font is the built-in copy of that file.
std::string useFont(const std::string& text);

// The width in pixels of `text` at `scale` (each font pixel a scale x scale block), from the
// first glyph's left edge to the last one's right edge. Characters the font lacks are as wide as
// a space.
int textWidth(std::string_view text, int scale = 1);

// Draws `text` in colour `colour` with the top of its capitals at (x, y), each font pixel a
// scale x scale block; pixels outside `image` are dropped. Returns the x just after the text.
int drawText(Image& image, int x, int y, std::string_view text, std::uint8_t colour, int scale = 1);

}  // namespace hux::art
