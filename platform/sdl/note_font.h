#pragma once
// The host's notes over the picture ("Saved", "Loaded"): one line of capitals, digits and a
// little punctuation in cells of 5 x 7, white on a black band along the bottom of the picture.

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/sdl/sharp_scaler.h"

namespace hux {

// The glyph of `c` (a small letter as its capital): seven rows, the leftmost cell the highest of
// five bits; nullptr for a character the font lacks, which is then a space.
const std::array<std::uint8_t, 7>* noteGlyph(char c);

struct NoteCell {
  int x, y, w, h;
};

// The band behind `text` and then each lit cell of its glyphs, in the picture `r` (window
// pixels), a cell about two picture pixels tall; `band` and `cell` each take a NoteCell.
template <typename Band, typename Cell>
void noteText(const PictureRect& r, std::string_view text, Band band, Cell cell) {
  constexpr int kPictureHeight = 200;
  const int size = r.h * 2 / kPictureHeight > 0 ? r.h * 2 / kPictureHeight : 1;
  const int n = static_cast<int>(text.size());
  const int w = n > 0 ? (n * 6 - 1) * size : 0;
  const int x0 = r.x + 3 * size, y0 = r.y + r.h - 10 * size;
  band(NoteCell{r.x, y0 - 2 * size, r.w < w + 6 * size ? r.w : w + 6 * size, 11 * size});
  for (int g = 0; g < n; ++g) {
    const std::array<std::uint8_t, 7>* glyph = noteGlyph(text[static_cast<std::size_t>(g)]);
    if (!glyph) continue;
    for (int row = 0; row < 7; ++row) {
      for (int col = 0; col < 5; ++col) {
        if (((*glyph)[static_cast<std::size_t>(row)] >> (4 - col)) & 1) {
          cell(NoteCell{x0 + (g * 6 + col) * size, y0 + row * size, size, size});
        }
      }
    }
  }
}

}  // namespace hux
