#pragma once
// The game's one palette: sixteen ramps of sixteen shades, dark to light, so that every surface
// can be lit and shaded within its own ramp. Colour 0 is black, which sprites use as
// transparent. Every intensity is a multiple of 4, so the game's division by 4 loses nothing.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/artbuild/formats.h"

namespace hux::art {

struct Ramp {
  std::string name;
  // The first of its 16 colours.
  std::uint8_t first;
};

// The ramps in palette order: grey, skin, red, fire, gold, leaf, teal, sky, night, violet, wood,
// stone, brick, steel, sand, rose.
const std::vector<Ramp>& ramps();

// Replaces the palette with the one in `text` (the form of assets/palette.txt: a ramp a line,
// its name and its key colours SHADE:R,G,B; 16 ramps). Returns "" or "line N: what is wrong",
// keeping the palette as it was. Until then the palette is the built-in copy of that file.
std::string usePalette(const std::string& text);

// The palette as it is stored in every picture's tail.
const Rgb& gamePalette();

// The colour named "<ramp><shade>" (shade 0 to 15, e.g. "steel7"), "black" (0) or "white"
// (grey15), or a plain number 0 to 255. Nothing for any other name.
std::optional<std::uint8_t> colourByName(std::string_view name);

// The name of colour `index`: "<ramp><shade>", e.g. "steel7".
std::string colourName(std::uint8_t index);

// The index whose colour is nearest to (r, g, b) in `palette`, by squared distance; the lowest
// index wins a tie. With `skipZero` colour 0 is never chosen, so an opaque pixel of a sprite
// never turns transparent.
std::uint8_t nearestColour(const Rgb& palette, int r, int g, int b, bool skipZero);

}  // namespace hux::art
