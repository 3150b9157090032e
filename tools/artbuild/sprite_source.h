#pragma once
// Sprite sources: the frames of one sprite set as text grids, one character a pixel.
//
//   # a comment
//   key . 0            each key line names a character and the colour it stands for
//   key K grey1
//   frame 1 20x40      a grid follows, one row a line; a grid with fewer rows than the frame
//   ..KK..             stands on the frame's bottom edge, a shorter row is filled out with
//                      colour 0 on the right
//   frame 2 20x40 top  the grid hangs from the frame's top edge instead
//   frame 3 40x20 draw drawn by picture commands instead (see picture_script.h), one a line,
//                      colour 0 (black) being transparent; "top draw" is the same
//   frame 4 mirror 1   frame 1 flipped left to right
//   frame 5 copy 2 s=r a copy of frame 2 with the colour of key s drawn in the colour of key r
//   frame 6 from 5     frame 5, then a grid over it: each row of the grid replaces a whole row
//                      of the frame (standing on the bottom edge, or with "top" from the top)
//   frame 7 from 5 draw  frame 5, then picture commands drawn over it
//   frame 8 png f.png  a painted PNG in the source's folder, taken by its colours: alpha 0 and
//                      the palette's colour 0 are transparent, every other pixel must show a
//                      colour of the palette exactly; where the palette repeats a colour, the
//                      index a key of this source names wins
//
// Frames must be given in order 1, 2, 3, ... so the file reads like the set.

#include <filesystem>
#include <string>
#include <vector>

#include "tools/artbuild/formats.h"

namespace hux::art {

struct SpriteSource {
  std::vector<Image> frames;
};

// Where a source's PNG frames are found, and the palette they are matched to (the game's when
// none is given).
struct SourceContext {
  std::filesystem::path dir;
  const Rgb* palette = nullptr;
};

// Parses the text of a sprite source. On failure the error is "line N: what is wrong".
Result<SpriteSource> parseSpriteSource(const std::string& text, const SourceContext& context = {});

// `frames` as the text of a sprite source that parses back to them: one key line for each colour
// they use (named as the palette's ramps name it) and a full grid for each frame. Fails when
// they use more colours than there are key characters.
Result<std::string> writeSpriteSource(const std::vector<Image>& frames);

}  // namespace hux::art
