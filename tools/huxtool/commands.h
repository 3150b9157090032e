#pragma once
// The commands of huxtool, each a function of its arguments that writes its messages to `out`
// and `err` and returns the program's exit code: 0 when it did its work, 1 with one line on
// `err` per problem otherwise.

#include <ostream>
#include <string>
#include <vector>

#include "tools/artbuild/formats.h"

namespace hux::tool {

// Every frame of a sprite set to DIR/frame01.png, frame02.png, ... (indexed, in the game's
// palette, colour 0 transparent); DIR is created when missing.
int unpack(const std::string& huxFile, const std::string& dir, std::ostream& out,
           std::ostream& err);
// DIR/frame01.png, frame02.png, ... up to the first missing number, into one sprite-set file.
// Indexed PNGs keep their indices; any other PNG is mapped to the game's nearest colours, a
// pixel less than half opaque becoming colour 0.
int pack(const std::string& dir, const std::string& huxFile, std::ostream& out, std::ostream& err);
// A picture file to an indexed PNG in the picture's own palette.
int toPng(const std::string& kynFile, const std::string& pngFile, std::ostream& out,
          std::ostream& err);
// A 320 x 200 PNG to a picture file with the game's palette as its tail. An indexed PNG whose
// colours are the game's keeps its indices; any other is mapped to the nearest colours.
int toKyn(const std::string& pngFile, const std::string& kynFile, std::ostream& out,
          std::ostream& err);
// Every file the game opens, checked for being there and being what the game needs.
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
