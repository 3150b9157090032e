#pragma once
// The program's icon: the hero's head as pixel art in the game's palette, scaled sharp to the
// sizes a desktop asks for, and as RGBA pixels a window can be given.

#include <string>
#include <vector>

#include "tools/artbuild/formats.h"

namespace hux::art {

// The sizes of the icon theme's folders (SIZExSIZE/apps).
inline constexpr int kIconSizes[] = {16, 32, 48, 64, 128, 256};
// The size of the icon the window carries.
inline constexpr int kWindowIconSize = 32;

// `frames` (square drawings of the same head at different sizes, e.g. 16 and 32) at size x size,
// RGBA, colour 0 transparent. The largest drawing whose side divides `size` is scaled up by that
// whole multiple; when none does, the largest is sampled to the nearest pixel.
std::vector<std::uint8_t> iconPixels(const std::vector<Image>& frames, const Rgb& palette,
                                     int size);

// A C++ header giving `hux::windowIcon` (width, height and pixels, RGBA row by row).
std::string windowIconHeader(const std::vector<std::uint8_t>& rgba, int size);

}  // namespace hux::art
