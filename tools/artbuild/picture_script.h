#pragma once
// Picture programs: a 320 x 200 picture drawn by a list of commands, one a line, later ones
// over earlier ones. Colours are palette names ("stone7", "black", or 0 to 255); a ramp is a
// ramp's name ("stone") with shades 0 (dark) to 15 (light).
//
//   fill C                          rect X Y W H C            outline X Y W H C
//   box X Y W H RAMP SHADE          vramp X Y W H RAMP S0 S1  hramp X Y W H RAMP S0 S1
//   line X0 Y0 X1 Y1 C              disc X Y R C   ring X Y R C   ellipse X Y RX RY C
//   poly C X0 Y0 X1 Y1 X2 Y2 ...    shade X Y W H DELTA
//   edge C [X Y W H]                outline what is not 0 (only inside the rectangle, if given)
//   image FILE [X Y]                a painted PNG from the same folder, its top-left at (X, Y),
//                                   taken by its colours; pixels of alpha 0 are not drawn
//   bricks X Y W H BW BH RAMP SHADE SEED       tiles X Y W H TW TH RAMP SHADE
//   speckle X Y W H C PERMILLE SEED            stars X Y W H COUNT SEED
//   ladder X TOP BOTTOM             a way up 20 pixels wide, rungs 10 pixels apart
//   sprite SET FRAME X Y [flip]     a frame of a sprite set, colour 0 transparent
//   text X|centre Y C "words" [scale N] [shadow C] [outline C] [ramp RAMP S0 S1]
//   repeat N DX DY COMMAND ...      the command N times, moved by (DX, DY) each time
//   include FILE                    the commands of another file, from the same folder
//
// '#' starts a comment outside quotes.

#include <map>
#include <string>
#include <vector>

#include "tools/artbuild/formats.h"

namespace hux::art {

// Sprite sets by their file name ("huxler3.hux"), for the sprite command.
using SpriteLibrary = std::map<std::string, std::vector<Image>>;

// Runs the commands of `text` on `image`, whose first line is line `firstLine` of `source`.
// Returns nothing on success, else "SOURCE line N: what is wrong". Includes are not resolved.
std::string drawCommands(Image& image, const std::string& text, const std::string& source,
                         int firstLine, const SpriteLibrary& sprites);

// Runs the program in `path` (and the files it includes) on a black 320 x 200 image. On failure
// the error is "FILE line N: what is wrong".
Result<Image> runPictureScript(const std::string& path, const SpriteLibrary& sprites);

}  // namespace hux::art
