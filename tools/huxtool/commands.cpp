/*
 * Converts the game's sprite sets and pictures to PNGs and back, checks a data folder and draws a
 * contact sheet of it. run parses the command line into two shared strings and a flag, then hands
 * them to one command function, whose return value becomes the exit code. pack and toSource both
 * get their frames from paintedFrames, which matches pixels against a folder's palette and prefers
 * the indices that folder's files already use. The list from gameFiles drives check, sheet and
 * that search for used indices.
 */
#include "tools/huxtool/commands.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "game/data_files.h"
#include "hux_art_colours.h"
#include "tools/artbuild/canvas.h"
#include "tools/artbuild/colour_map.h"
#include "tools/artbuild/font.h"
#include "tools/artbuild/palette.h"
#include "tools/artbuild/png_io.h"
#include "tools/artbuild/sprite_source.h"

namespace hux::tool {

namespace fs = std::filesystem;
using art::Image;
using art::PngPixels;
using art::readPng;
using art::Rgb;
using art::writeIndexedPng;

namespace {

// Reads a little-endian word: the bytes 0x40, 0x01 give 0x0140, which is 320. Nothing checks the
// range here, so the caller must know that at + 1 lies inside the buffer.
std::uint16_t wordAt(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

// Numbers count from 1 and are padded to two digits, so 7 gives frame07.png. unpack and
// paintedFrames both build names here, which keeps what one writes readable by the other.
std::string frameFileName(std::size_t number) {
  char name[32];
  std::snprintf(name, sizeof name, "frame%02zu.png", number);
  return name;
}

// A bare file name has an empty parent path, which stands for the current folder and is returned
// as ".".
std::string folderOf(const std::string& file) {
  fs::path p = fs::path(file).parent_path();
  return p.empty() ? "." : p.string();
}

// The indices the data files in `dir` already use: where a palette shows one colour at two
// indices, a painted pixel of that colour takes the one the art uses.
std::array<bool, 256> coloursInUse(const std::string& dir) {
  std::vector<Image> images;
  for (const Requirement& r : gameFiles()) {
    auto bytes = art::readFileBytes((fs::path(dir) / r.name).string());
    // Missing or undecodable files are passed over, so a partly filled folder still works and an
    // empty one simply marks no index as used.
    if (!bytes) continue;
    // A minFrames of 0 marks a picture; any other value means the file is decoded as a sprite set.
    if (r.minFrames == 0) {
      if (auto pic = art::decodePcx(*bytes)) images.push_back(std::move(pic.value->image));
    } else if (auto frames = art::decodeHux(*bytes)) {
      images.insert(images.end(), frames.value->begin(), frames.value->end());
    }
  }
  return art::coloursUsed(images);
}

void reportNearest(const std::string& file, int changed, std::ostream& out) {
  if (changed > 0) {
    out << file << ": " << changed << " pixel" << (changed == 1 ? "" : "s")
        << " not in the game's palette mapped to the nearest colour\n";
  }
}

// The colours our own sources draw the sprite set `name` in, or nothing for a set we do not draw.
std::optional<std::array<bool, 256>> artColoursOf(std::string_view name) {
  for (const ArtColours& a : kArtColours) {
    if (name != a.name) continue;
    std::array<bool, 256> used{};
    // Each hex digit covers four colours, the highest bit standing for the lowest index. For
    // example, an 'a' (binary 1010) as the second digit marks colours 4 and 6. Only lower-case
    // letters decode correctly, and 64 digits are needed for the 256 colours.
    for (int i = 0; i < 256; ++i) {
      char h = a.used[i / 4];
      int nibble = h <= '9' ? h - '0' : h - 'a' + 10;
      used[static_cast<std::size_t>(i)] = (nibble >> (3 - i % 4)) & 1;
    }
    return used;
  }
  return std::nullopt;
}

// One line when the set uses colours that none of our sources gives it: what a frame packed by
// its palette numbers from an editor's reordered palette looks like.
std::optional<std::string> foreignColours(const std::vector<Image>& frames, std::string_view name) {
  auto ours = artColoursOf(name);
  // A set without an entry in kArtColours has nothing to be compared with, so it gets no warning.
  if (!ours) return std::nullopt;
  std::array<bool, 256> used = art::coloursUsed(frames);
  std::vector<std::string> foreign;
  // Starts at 1 because colour 0 is the transparent one in a frame and says nothing about the
  // palette.
  for (int i = 1; i < 256; ++i) {
    if (used[static_cast<std::size_t>(i)] && !(*ours)[static_cast<std::size_t>(i)]) {
      foreign.push_back(art::colourName(static_cast<std::uint8_t>(i)));
    }
  }
  if (foreign.empty()) return std::nullopt;
  std::string list;
  // Names at most four colours to keep the warning on one line; with six foreign colours the count
  // says 6 and the list ends in ", ...".
  for (std::size_t i = 0; i < foreign.size() && i < 4; ++i) list += (i ? ", " : "") + foreign[i];
  if (foreign.size() > 4) list += ", ...";
  return "warning: " + std::to_string(foreign.size()) + " colour" +
         (foreign.size() == 1 ? "" : "s") + " that our art never gives this figure (" + list +
         "): its palette may be scrambled; pack it again from PNGs, which maps by colour";
}

std::vector<std::string> pictureProblems(const std::vector<std::uint8_t>& b,
                                         const std::optional<Rgb>& gamePalette) {
  // This must come first: the header checks below read fixed offsets up to byte 67 without testing
  // the size again.
  if (b.size() < art::kPcxHeaderBytes + art::kPaletteTailBytes) {
    return {"is too short to be a picture with a palette tail"};
  }
  std::vector<std::string> p;
  // Without the PCX mark the other header fields mean nothing, so this is reported alone, while
  // the later checks collect their findings together.
  if (b[0] != 10) return {"is not a PCX file (its first byte is not 10)"};
  if (wordAt(b, 12) != 320 || wordAt(b, 14) != 200) {
    p.push_back("has resolution words " + std::to_string(wordAt(b, 12)) + " x " +
                std::to_string(wordAt(b, 14)) +
                "; the game takes them as the size and needs 320 x 200");
  }
  if (b[65] != 1 || wordAt(b, 66) != 320) p.push_back("needs one plane of 320 bytes a line");
  if (b[3] != 8) p.push_back("needs 8 bits a pixel");
  // The window's corners are inclusive, so 0 to 319 is 320 columns and 0 to 199 is 200 rows.
  if (wordAt(b, 4) != 0 || wordAt(b, 6) != 0 || wordAt(b, 8) != 319 || wordAt(b, 10) != 199) {
    p.push_back("has an image window other than 0,0 to 319,199");
  }
  art::Result<art::Picture> pic = art::decodePcx(b);
  if (!pic) {
    p.push_back(pic.error);
  } else if (gamePalette && pic.value->palette != *gamePalette) {
    p.push_back(std::string("has a palette other than ") + kPaletteFile +
                "'s; the game shows it in " + kPaletteFile + "'s");
  }
  return p;
}

// A set that cannot be decoded yields just the decoder's error. Otherwise a short set and its
// empty frames are reported together.
std::vector<std::string> spriteProblems(const std::vector<std::uint8_t>& b, int minFrames) {
  art::Result<std::vector<Image>> frames = art::decodeHux(b);
  if (!frames) return {frames.error};
  std::vector<std::string> p;
  int n = static_cast<int>(frames.value->size());
  if (n < minFrames) {
    p.push_back("has " + std::to_string(n) + " frames; the game draws up to frame " +
                std::to_string(minFrames));
  }
  // Looks only at frames the game draws and the file has: with 3 frames where 5 are needed it
  // checks 1 to 3, and frames beyond minFrames may be empty without a complaint.
  for (int i = 0; i < std::min(n, minFrames); ++i) {
    const Image& f = (*frames.value)[static_cast<std::size_t>(i)];
    if (f.width == 0 || f.height == 0) {
      p.push_back("frame " + std::to_string(i + 1) + " is empty (" + std::to_string(f.width) +
                  " x " + std::to_string(f.height) + ")");
    }
  }
  return p;
}

}  // namespace

const std::vector<Requirement>& gameFiles() {
  // Built once, on the first call, from kDataFiles; later calls return a reference to the same
  // list, so callers can hold on to it.
  static const std::vector<Requirement> kFiles = [] {
    std::vector<Requirement> files;
    for (const DataFile& f : kDataFiles) files.push_back({f.name, f.highestFrame});
    return files;
  }();
  return kFiles;
}

// Falls back without a message, so a caller cannot tell which palette it got. check needs that
// distinction and reads the file itself.
Rgb paletteIn(const std::string& dir) {
  if (auto bytes = art::readFileBytes((fs::path(dir) / kPaletteFile).string())) {
    if (auto pic = art::decodePcx(*bytes)) return pic.value->palette;
  }
  return art::gamePalette();
}

int unpack(const std::string& huxFile, const std::string& dir, std::ostream& out,
           std::ostream& err) {
  auto bytes = art::readFileBytes(huxFile);
  if (!bytes) {
    err << "huxtool: cannot read " << huxFile << "\n";
    return 1;
  }
  auto frames = art::decodeHux(*bytes);
  if (!frames) {
    err << "huxtool: " << huxFile << ": " << frames.error << "\n";
    return 1;
  }
  std::error_code ec;
  fs::create_directories(dir, ec);
  // The error code is tested rather than the return value, since create_directories also returns
  // false when the folder already exists.
  if (ec) {
    err << "huxtool: cannot create " << dir << ": " << ec.message() << "\n";
    return 1;
  }
  // The palette comes from the folder the sprite set lies in, not from the folder the PNGs go to.
  Rgb palette = paletteIn(folderOf(huxFile));
  for (std::size_t i = 0; i < frames.value->size(); ++i) {
    const Image& f = (*frames.value)[i];
    // An empty frame ends the command instead of being skipped: paintedFrames stops at the first
    // missing number, so a gap would hide every later frame from pack.
    if (f.width == 0 || f.height == 0) {
      err << "huxtool: " << huxFile << ": frame " << i + 1 << " is empty and has no PNG\n";
      return 1;
    }
    std::string why =
        writeIndexedPng((fs::path(dir) / frameFileName(i + 1)).string(), f, palette, true);
    if (!why.empty()) {
      err << "huxtool: " << why << "\n";
      return 1;
    }
  }
  out << frames.value->size() << " frames written to " << dir << "\n";
  return 0;
}

namespace {

// The frames painted as frame01.png, frame02.png ... in `dir`, each mapped to the palette of the
// data folder `paletteFolder`; nothing, with the reason on `err`, if one cannot be a frame.
std::optional<std::vector<Image>> paintedFrames(const std::string& dir,
                                                const std::string& paletteFolder, bool nearest,
                                                std::ostream& out, std::ostream& err) {
  Rgb palette = paletteIn(paletteFolder);
  // The matcher is built once and serves all frames, so a given colour is judged against the same
  // palette and the same used indices throughout the set.
  art::ColourMatcher matcher(palette, coloursInUse(paletteFolder));
  std::vector<Image> frames;
  for (std::size_t n = 1;; ++n) {
    fs::path png = fs::path(dir) / frameFileName(n);
    std::error_code ec;
    // The first missing number ends the set, and so does a failed lookup, because the error code
    // form of exists returns false then.
    if (!fs::exists(png, ec)) break;
    // Tested only after the file is known to exist, so a full set passes and just a file beyond
    // the limit is an error, rather than being dropped silently.
    if (n > art::kMaxFrames) {
      err << "huxtool: " << png.string() << ": a sprite set holds at most 16 frames\n";
      return std::nullopt;
    }
    auto pixels = readPng(png.string());
    if (!pixels) {
      err << "huxtool: " << pixels.error << "\n";
      return std::nullopt;
    }
    const PngPixels& p = *pixels.value;
    // Four bytes plus one per pixel must fit in 65,535. A 320 x 200 frame comes to 64,004 and
    // fits; 256 x 256 comes to 65,540 and is refused.
    if (4 + static_cast<long>(p.width) * p.height > 65'535) {
      err << "huxtool: " << png.string() << " is " << p.width << " x " << p.height
          << "; a frame holds at most 65,531 pixels\n";
      return std::nullopt;
    }
    auto mapped = art::mapToPalette(p, png.string(), matcher, {nearest, true});
    if (!mapped) {
      err << "huxtool: " << mapped.error << "\n";
      return std::nullopt;
    }
    reportNearest(png.string(), mapped.value->changed, out);
    frames.push_back(std::move(mapped.value->image));
  }
  // Even one frame is enough to go on; none at all is an error, so no caller writes out an empty
  // set.
  if (frames.empty()) {
    err << "huxtool: no " << (fs::path(dir) / frameFileName(1)).string() << "\n";
    return std::nullopt;
  }
  return frames;
}

}  // namespace

int pack(const std::string& dir, const std::string& huxFile, bool nearest, std::ostream& out,
         std::ostream& err) {
  // Colours are matched against the folder the result goes into, since that is the data it will be
  // shown with. Writing starts only when all frames have been accepted, so a rejected PNG leaves
  // an existing sprite set as it was.
  auto painted = paintedFrames(dir, folderOf(huxFile), nearest, out, err);
  if (!painted) return 1;
  const std::vector<Image>& frames = *painted;
  if (!art::writeFileBytes(huxFile, art::encodeHux(frames))) {
    err << "huxtool: cannot write " << huxFile << "\n";
    return 1;
  }
  out << frames.size() << " frames packed into " << huxFile << "\n";
  return 0;
}

int toSource(const std::string& dir, const std::string& sourceFile, bool nearest, std::ostream& out,
             std::ostream& err) {
  // The PNG folder also serves as the palette folder here, because the sprite source need not be
  // written next to any game data. Without a readable palette file there, the built-in palette
  // applies.
  auto painted = paintedFrames(dir, dir, nearest, out, err);
  if (!painted) return 1;
  const std::vector<Image>& frames = *painted;
  art::Result<std::string> text = art::writeSpriteSource(frames);
  if (!text) {
    err << "huxtool: " << dir << ": " << text.error << "\n";
    return 1;
  }
  // The writer takes bytes, so the text is copied into a byte vector unchanged.
  if (!art::writeFileBytes(sourceFile,
                           std::vector<std::uint8_t>(text.value->begin(), text.value->end()))) {
    err << "huxtool: cannot write " << sourceFile << "\n";
    return 1;
  }
  out << frames.size() << " frames written as a sprite source to " << sourceFile << "\n";
  return 0;
}

int toPng(const std::string& kynFile, const std::string& pngFile, std::ostream& out,
          std::ostream& err) {
  auto bytes = art::readFileBytes(kynFile);
  if (!bytes) {
    err << "huxtool: cannot read " << kynFile << "\n";
    return 1;
  }
  auto pic = art::decodePcx(*bytes);
  if (!pic) {
    err << "huxtool: " << kynFile << ": " << pic.error << "\n";
    return 1;
  }
  // The last argument is false, unlike in unpack, because colour 0 is an ordinary visible colour
  // in a picture.
  std::string why = writeIndexedPng(pngFile, pic.value->image, pic.value->palette, false);
  if (!why.empty()) {
    err << "huxtool: " << why << "\n";
    return 1;
  }
  out << kynFile << " written to " << pngFile << "\n";
  return 0;
}

int toKyn(const std::string& pngFile, const std::string& kynFile, bool nearest, std::ostream& out,
          std::ostream& err) {
  auto pixels = readPng(pngFile);
  if (!pixels) {
    err << "huxtool: " << pixels.error << "\n";
    return 1;
  }
  const PngPixels& p = *pixels.value;
  if (p.width != art::kScreenWidth || p.height != art::kScreenHeight) {
    err << "huxtool: " << pngFile << " is " << p.width << " x " << p.height
        << "; a picture must be 320 x 200\n";
    return 1;
  }
  // The palette and the used indices are read before anything is written, so this also works when
  // kynFile is the palette file itself. The same palette then goes into the new file's tail, which
  // keeps the mapped indices and the stored colours in step.
  Rgb palette = paletteIn(folderOf(kynFile));
  art::ColourMatcher matcher(palette, coloursInUse(folderOf(kynFile)));
  auto mapped = art::mapToPalette(p, pngFile, matcher, {nearest, false});
  if (!mapped) {
    err << "huxtool: " << mapped.error << "\n";
    return 1;
  }
  reportNearest(pngFile, mapped.value->changed, out);
  if (!art::writeFileBytes(kynFile, art::encodePcx(mapped.value->image, palette))) {
    err << "huxtool: cannot write " << kynFile << "\n";
    return 1;
  }
  out << pngFile << " written to " << kynFile << "\n";
  return 0;
}

int check(const std::string& dir, std::ostream& out, std::ostream& err) {
  // Stays empty when the palette file is missing or undecodable. Unlike paletteIn there is no
  // built-in fallback, and pictureProblems then leaves out the palette comparison.
  std::optional<Rgb> gamePalette;
  if (auto rw0 = art::readFileBytes((fs::path(dir) / kPaletteFile).string())) {
    if (auto pic = art::decodePcx(*rw0)) gamePalette = pic.value->palette;
  }
  int problems = 0, warnings = 0;
  for (const Requirement& r : gameFiles()) {
    fs::path path = fs::path(dir) / r.name;
    auto bytes = art::readFileBytes(path.string());
    std::vector<std::string> found;
    if (!bytes) {
      found.push_back("is missing");
    } else if (r.minFrames == 0) {
      found = pictureProblems(*bytes, gamePalette);
    } else {
      found = spriteProblems(*bytes, r.minFrames);
      // The colour warning is given only for a set with no problems, and it goes to err without
      // adding to the problem count.
      if (auto frames = art::decodeHux(*bytes); frames && found.empty()) {
        if (auto line = foreignColours(*frames.value, r.name)) {
          err << path.string() << ": " << *line << "\n";
          ++warnings;
        }
      }
    }
    for (const std::string& f : found) err << path.string() << ": " << f << "\n";
    problems += static_cast<int>(found.size());
  }
  // The summary appears only when no problem was found; warnings are mentioned in it but still
  // return 0.
  if (problems > 0) return 1;
  out << "all " << gameFiles().size() << " files the game opens are in order";
  if (warnings > 0) out << ", " << warnings << " with a warning";
  out << "\n";
  return 0;
}

int sheet(const std::string& dir, const std::string& pngFile, std::ostream& out,
          std::ostream& err) {
  constexpr int kColumns = 3, kGap = 8, kLabel = 12, kScale = 2;
  // Three columns of 320 pixels with gaps of 8 give 3 * 328 + 8 = 992 pixels, with columns
  // starting at x = 8, 336 and 664.
  constexpr int kWidth = kColumns * (art::kScreenWidth + kGap) + kGap;
  Rgb palette = paletteIn(dir);
  // The three names are dereferenced without a test, so a replacement must be a name that
  // colourByName knows.
  const std::uint8_t backdrop = *art::colourByName("grey2");
  const std::uint8_t ink = *art::colourByName("grey13");
  const std::uint8_t frameBack = *art::colourByName("steel3");

  struct Entry {
    std::string name;
    std::vector<Image> images;
  };
  std::vector<Entry> pictures, sets;
  for (const Requirement& r : gameFiles()) {
    auto bytes = art::readFileBytes((fs::path(dir) / r.name).string());
    // Stops at the first file it cannot use, where check goes on to collect them all.
    if (!bytes) {
      err << "huxtool: " << (fs::path(dir) / r.name).string() << " is missing\n";
      return 1;
    }
    if (r.minFrames == 0) {
      auto pic = art::decodePcx(*bytes);
      // The grid gives each picture a cell of 320 x 200, so a larger one would run over its
      // neighbours.
      if (!pic || pic.value->image.width > art::kScreenWidth ||
          pic.value->image.height > art::kScreenHeight) {
        err << "huxtool: " << r.name << ": " << (pic ? "larger than 320 x 200" : pic.error) << "\n";
        return 1;
      }
      pictures.push_back({r.name, {pic.value->image}});
    } else {
      auto frames = art::decodeHux(*bytes);
      if (!frames) {
        err << "huxtool: " << r.name << ": " << frames.error << "\n";
        return 1;
      }
      sets.push_back({r.name, *frames.value});
    }
  }

  // Lay everything out first, then draw it on a sheet of the height that took.
  struct Placed {
    // Points into pictures or sets, which must therefore be complete before layout starts and must
    // not grow until drawing is done.
    const Image* image;
    // The scale also tells the kinds apart while drawing: 1 is a picture, labelled above, and
    // kScale is a frame, labelled below.
    int x, y, scale;
    std::string label;
  };
  std::vector<Placed> placed;
  std::vector<std::pair<std::string, std::pair<int, int>>> headings;
  int y = kGap;
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    int col = static_cast<int>(i % kColumns);
    // Each new row moves down by 12 + 200 + 8 = 220 pixels, so the fourth picture, i = 3, starts a
    // row at y = 228.
    if (col == 0 && i > 0) y += kLabel + art::kScreenHeight + kGap;
    placed.push_back({&pictures[i].images[0], kGap + col * (art::kScreenWidth + kGap), y + kLabel,
                      1, pictures[i].name});
  }
  y += kLabel + art::kScreenHeight + 2 * kGap;
  for (const Entry& s : sets) {
    headings.push_back({s.name, {kGap, y}});
    y += kLabel;
    int x = kGap, rowHeight = 0;
    for (std::size_t f = 0; f < s.images.size(); ++f) {
      const Image& im = s.images[f];
      // A cell is at least 16 pixels wide, which leaves room for the number under a narrow frame:
      // one 5 pixels wide is drawn 10 wide but takes 16.
      int w = std::max(im.width * kScale, 16), h = im.height * kScale + kLabel;
      // Wraps at the right margin, 984: at x = 900 a cell 100 wide would end at 1000 and moves to
      // the next row. The second condition leaves a cell that is already first in its row in
      // place, as wrapping would gain it nothing.
      if (x + w > kWidth - kGap && x > kGap) {
        x = kGap;
        y += rowHeight + kGap;
        rowHeight = 0;
      }
      placed.push_back({&im, x, y, kScale, std::to_string(f + 1)});
      x += w + kGap;
      rowHeight = std::max(rowHeight, h);
    }
    y += rowHeight + 2 * kGap;
  }

  // After layout y is just below the last row, which makes it the height of the page.
  Image page(kWidth, y);
  std::fill(page.pixels.begin(), page.pixels.end(), backdrop);
  art::Canvas canvas(page);
  for (const auto& [name, at] : headings) art::drawText(page, at.first, at.second, name, ink);
  for (const Placed& p : placed) {
    if (p.scale == 1) {
      art::drawText(page, p.x, p.y - kLabel + 1, p.label, ink);
    } else {
      // This backing shows through wherever the frame has colour 0, making its full extent visible
      // against the backdrop.
      canvas.rect(p.x, p.y, p.image->width * p.scale, p.image->height * p.scale, frameBack);
      art::drawText(page, p.x, p.y + p.image->height * p.scale + 2, p.label, ink);
    }
    for (int j = 0; j < p.image->height; ++j) {
      for (int i = 0; i < p.image->width; ++i) {
        std::uint8_t c = p.image->at(i, j);
        // Colour 0 is transparent in a frame, but black in a picture.
        if (c == 0 && p.scale != 1) continue;
        canvas.rect(p.x + i * p.scale, p.y + j * p.scale, p.scale, p.scale, c);
      }
    }
  }
  std::string why = writeIndexedPng(pngFile, page, palette, false);
  if (!why.empty()) {
    err << "huxtool: " << why << "\n";
    return 1;
  }
  out << "contact sheet written to " << pngFile << "\n";
  return 0;
}

int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  CLI::App app{"huxtool: the game's data files for players and modders", "huxtool"};
  app.set_version_flag("--version", std::string("huxtool ") + HUX_VERSION);
  app.require_subcommand(1);
  // An option the subcommand does not know is an error instead of being offered to the main
  // program.
  app.fallthrough(false);
  // All subcommands bind to these same variables. That works because exactly one subcommand is
  // required, and they must outlive the parse that fills them.
  std::string a, b;
  bool nearest = false;
  struct Command {
    const char* name;
    const char* help;
    const char* first;
    const char* second;  // or nothing for a command of one argument
    // Decides both whether the command accepts --nearest and whether its usage line shows it.
    bool mapsColours;
    CLI::App* app = nullptr;
  };
  Command commands[] = {
      {"unpack", "Every frame of a sprite set to DIR/frame01.png, ...", "FILE.hux", "DIR", false},
      {"pack", "DIR/frame01.png, ... into a sprite set, mapped by colour", "DIR", "FILE.hux", true},
      {"topng", "A picture to an indexed PNG", "FILE.kyn", "FILE.png", false},
      {"tokyn", "A 320 x 200 PNG to a picture, mapped by colour", "FILE.png", "FILE.kyn", true},
      {"tosource", "DIR/frame01.png, ... to a sprite source (text grids and keys)", "DIR",
       "FILE.txt", true},
      {"check", "Every file the game opens in DIR, one line a problem", "DIR", nullptr, false},
      {"sheet", "Every picture and frame of DIR on one PNG", "DIR", "FILE.png", false},
  };
  std::string usage = "usage: huxtool [--help] [--version] COMMAND ...\n";
  for (Command& c : commands) {
    c.app = app.add_subcommand(c.name, c.help);
    c.app->add_option(c.first, a, c.first)->required();
    if (c.second) c.app->add_option(c.second, b, c.second)->required();
    if (c.mapsColours) {
      c.app->add_flag("--nearest", nearest,
                      "Map colours outside the game's palette to the nearest instead of failing");
    }
    usage += std::string("       huxtool ") + c.name + (c.mapsColours ? " [--nearest]" : "") + " " +
             c.first + (c.second ? std::string(" ") + c.second : "") + "\n";
  }
  // CLI11 expects a vector of arguments in reverse order: pack DIR FILE.hux is passed as FILE.hux,
  // DIR, pack.
  std::vector<std::string> reversed(args.rbegin(), args.rend());
  try {
    app.parse(reversed);
  } catch (const CLI::CallForHelp&) {
    out << app.help();
    return 0;
  } catch (const CLI::CallForAllHelp&) {
    out << app.help("", CLI::AppFormatMode::All);
    return 0;
  } catch (const CLI::CallForVersion& e) {
    out << e.what() << "\n";
    return 0;
  } catch (const CLI::ParseError& e) {
    // A mistake on the command line: one line saying what, and how it is called.
    err << "huxtool: " << e.what() << "\n" << usage;
    return kUsageError;
  }
  std::string_view n = app.get_subcommands().front()->get_name();
  if (n == "unpack") return unpack(a, b, out, err);
  if (n == "pack") return pack(a, b, nearest, out, err);
  if (n == "topng") return toPng(a, b, out, err);
  if (n == "tokyn") return toKyn(a, b, nearest, out, err);
  if (n == "tosource") return toSource(a, b, nearest, out, err);
  if (n == "check") return check(a, out, err);
  // The last command has no test of its own, so a command added to the table needs a branch above
  // or it would run as sheet.
  return sheet(a, b, out, err);
}

}  // namespace hux::tool
