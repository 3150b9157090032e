#pragma once
// The host's own lettering over the picture ("Paused", a screenshot's name): a font of 5 x 7
// cells, a row a byte, the leftmost cell the highest of five bits. Internal to the SDL host.

#include <array>
#include <cstdint>

namespace hux {

using Glyph = std::array<std::uint8_t, 7>;

// The glyph of `c`: lower-case letters, digits, a few capitals (N, P, S) and " -.:"; any other
// character is blank.
const Glyph& noticeGlyph(char c);

}  // namespace hux
