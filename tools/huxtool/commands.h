#pragma once
// The commands of huxtool, each a function of its arguments that writes its messages to `out`
// and `err` and returns the program's exit code: 0 when it did its work, 1 with one line on
// `err` per problem otherwise, and kUsageError for a mistake on the command line.

#include <ostream>
#include <string>
#include <vector>

#include "tools/artbuild/formats.h"

namespace hux::tool {

inline constexpr int kUsageError = 64;

// Every frame of a sprite set to DIR/frame01.png, frame02.png, ... (indexed, in the game's
// palette, colour 0 transparent); DIR is created when missing.
int unpack(const std::string& huxFile, const std::string& dir, std::ostream& out,
           std::ostream& err);
// DIR/frame01.png, frame02.png, ... up to the first missing number, into one sprite-set file.
// Every pixel is taken by its colour, whatever palette or form the PNG has: a fully transparent
// pixel or one of the palette's colour 0 is colour 0, any other must show a colour of the game's
// palette exactly (a failure naming the file, the pixel and the colour), or with `nearest` is
// mapped to the nearest opaque colour and counted on `out`. Where the palette shows a colour at
// two indices, the one the data in FILE's folder uses wins, else the lower.
int pack(const std::string& dir, const std::string& huxFile, bool nearest, std::ostream& out,
         std::ostream& err);
// The same frames as pack reads, written as a sprite source: a key line for each colour and a
// text grid for each frame, to be kept in assets/sprites.
int toSource(const std::string& dir, const std::string& sourceFile, bool nearest, std::ostream& out,
             std::ostream& err);
// A picture file to an indexed PNG in the picture's own palette.
int toPng(const std::string& kynFile, const std::string& pngFile, std::ostream& out,
          std::ostream& err);
// A 320 x 200 PNG to a picture file with the game's palette as its tail, its pixels taken by
// their colours as pack takes them.
int toKyn(const std::string& pngFile, const std::string& kynFile, bool nearest, std::ostream& out,
          std::ostream& err);
// Every file the game opens, checked for being there and being what the game needs; a sprite
// set using colours our own art never gives it (a scrambled palette) gets one warning line,
// which alone does not fail the check.
int check(const std::string& dir, std::ostream& out, std::ostream& err);
// One PNG of every picture and every frame in DIR, labelled with its name.
int sheet(const std::string& dir, const std::string& pngFile, std::ostream& out, std::ostream& err);

// The command line: `args` without the program's name.
int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The game reads its palette from rw0.kyn; tools that need the game's colours take them from
// the rw0.kyn in `dir` when it is a readable picture, and from the built-in palette otherwise.
art::Rgb paletteIn(const std::string& dir);

struct Requirement {
  const char* name;
  int minFrames;  // 0 for a picture
};
// The files the game opens, and for each sprite set the highest frame it draws.
const std::vector<Requirement>& gameFiles();

}  // namespace hux::tool
