#include "tools/huxtool/commands.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "tools/artbuild/canvas.h"
#include "tools/artbuild/font.h"
#include "tools/artbuild/palette.h"
#include "tools/huxtool/png_io.h"

namespace hux::tool {

namespace fs = std::filesystem;
using art::Image;
using art::Rgb;

namespace {

std::uint16_t wordAt(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

std::string frameFileName(std::size_t number) {
  char name[32];
  std::snprintf(name, sizeof name, "frame%02zu.png", number);
  return name;
}

std::string folderOf(const std::string& file) {
  fs::path p = fs::path(file).parent_path();
  return p.empty() ? "." : p.string();
}

// `rgba` mapped to the nearest colours of `palette`; with `sprite` a pixel less than half
// opaque is colour 0 and no opaque pixel is.
std::vector<std::uint8_t> mapColours(const std::vector<std::uint8_t>& rgba, const Rgb& palette,
                                     bool sprite) {
  std::vector<std::uint8_t> out(rgba.size() / 4);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const std::uint8_t* p = &rgba[i * 4];
    if (sprite && p[3] < 128) continue;
    out[i] = art::nearestColour(palette, p[0], p[1], p[2], sprite);
  }
  return out;
}

// True when every index used in `png` shows the same colour in `palette`.
bool usesPalette(const PngPixels& png, const Rgb& palette) {
  std::vector<bool> used(256);
  for (std::uint8_t p : png.indices) used[p] = true;
  for (int i = 0; i < 256; ++i) {
    if (used[i] && (i >= png.paletteSize ||
                    !std::equal(&png.palette[i * 3], &png.palette[i * 3 + 3], &palette[i * 3]))) {
      return false;
    }
  }
  return true;
}

std::vector<std::string> pictureProblems(const std::vector<std::uint8_t>& b,
                                         const std::optional<Rgb>& gamePalette) {
  if (b.size() < art::kPcxHeaderBytes + art::kPaletteTailBytes) {
    return {"is too short to be a picture with a palette tail"};
  }
  std::vector<std::string> p;
  if (b[0] != 10) return {"is not a PCX file (its first byte is not 10)"};
  if (wordAt(b, 12) != 320 || wordAt(b, 14) != 200) {
    p.push_back("has resolution words " + std::to_string(wordAt(b, 12)) + " x " +
                std::to_string(wordAt(b, 14)) +
                "; the game takes them as the size and needs 320 x 200");
  }
  if (b[65] != 1 || wordAt(b, 66) != 320) p.push_back("needs one plane of 320 bytes a line");
  if (b[3] != 8) p.push_back("needs 8 bits a pixel");
  if (wordAt(b, 4) != 0 || wordAt(b, 6) != 0 || wordAt(b, 8) != 319 || wordAt(b, 10) != 199) {
    p.push_back("has an image window other than 0,0 to 319,199");
  }
  art::Result<art::Picture> pic = art::decodePcx(b);
  if (!pic) {
    p.push_back(pic.error);
  } else if (gamePalette && pic.value->palette != *gamePalette) {
    p.push_back("has a palette other than rw0.kyn's; the game shows it in rw0.kyn's");
  }
  return p;
}

std::vector<std::string> spriteProblems(const std::vector<std::uint8_t>& b, int minFrames) {
  art::Result<std::vector<Image>> frames = art::decodeHux(b);
  if (!frames) return {frames.error};
  std::vector<std::string> p;
  int n = static_cast<int>(frames.value->size());
  if (n < minFrames) {
    p.push_back("has " + std::to_string(n) + " frames; the game draws up to frame " +
                std::to_string(minFrames));
  }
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
  static const std::vector<Requirement> kFiles = {
      {"huxhob.kyn", 0}, {"beg1.kyn", 0},   {"beg2.kyn", 0},    {"exb.kyn", 0},  {"zanq.kyn", 0},
      {"rw0.kyn", 0},    {"rw1.kyn", 0},    {"rw2.kyn", 0},     {"rw3.kyn", 0},  {"rw4.kyn", 0},
      {"rw5.kyn", 0},    {"rw6.kyn", 0},    {"rw7.kyn", 0},     {"rw9.kyn", 0},  {"huxler3.hux", 8},
      {"mouse.hux", 4},  {"huxbom.hux", 4}, {"rabbit.hux", 5},  {"huxb.hux", 8}, {"hjk.hux", 1},
      {"metro.hux", 1},  {"brany.hux", 1},  {"huxself.hux", 1},
  };
  return kFiles;
}

Rgb paletteIn(const std::string& dir) {
  if (auto bytes = art::readFileBytes((fs::path(dir) / "rw0.kyn").string())) {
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
  if (ec) {
    err << "huxtool: cannot create " << dir << ": " << ec.message() << "\n";
    return 1;
  }
  Rgb palette = paletteIn(folderOf(huxFile));
  for (std::size_t i = 0; i < frames.value->size(); ++i) {
    const Image& f = (*frames.value)[i];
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

int pack(const std::string& dir, const std::string& huxFile, std::ostream& out, std::ostream& err) {
  Rgb palette = paletteIn(folderOf(huxFile));
  std::vector<Image> frames;
  for (std::size_t n = 1;; ++n) {
    fs::path png = fs::path(dir) / frameFileName(n);
    std::error_code ec;
    if (!fs::exists(png, ec)) break;
    if (n > art::kMaxFrames) {
      err << "huxtool: " << png.string() << ": a sprite set holds at most 16 frames\n";
      return 1;
    }
    auto pixels = readPng(png.string());
    if (!pixels) {
      err << "huxtool: " << pixels.error << "\n";
      return 1;
    }
    const PngPixels& p = *pixels.value;
    if (4 + static_cast<long>(p.width) * p.height > 65'535) {
      err << "huxtool: " << png.string() << " is " << p.width << " x " << p.height
          << "; a frame holds at most 65,531 pixels\n";
      return 1;
    }
    Image f(p.width, p.height);
    f.pixels = p.indexed ? p.indices : mapColours(p.rgba, palette, true);
    frames.push_back(std::move(f));
  }
  if (frames.empty()) {
    err << "huxtool: no " << (fs::path(dir) / frameFileName(1)).string() << "\n";
    return 1;
  }
  if (!art::writeFileBytes(huxFile, art::encodeHux(frames))) {
    err << "huxtool: cannot write " << huxFile << "\n";
    return 1;
  }
  out << frames.size() << " frames packed into " << huxFile << "\n";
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
  std::string why = writeIndexedPng(pngFile, pic.value->image, pic.value->palette, false);
  if (!why.empty()) {
    err << "huxtool: " << why << "\n";
    return 1;
  }
  out << kynFile << " written to " << pngFile << "\n";
  return 0;
}

int toKyn(const std::string& pngFile, const std::string& kynFile, std::ostream& out,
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
  Rgb palette = paletteIn(folderOf(kynFile));
  Image image(p.width, p.height);
  if (p.indexed && usesPalette(p, palette)) {
    image.pixels = p.indices;
  } else {
    image.pixels = mapColours(p.rgba, palette, false);
    out << pngFile << ": colours mapped to the nearest of the game's palette\n";
  }
  if (!art::writeFileBytes(kynFile, art::encodePcx(image, palette))) {
    err << "huxtool: cannot write " << kynFile << "\n";
    return 1;
  }
  out << pngFile << " written to " << kynFile << "\n";
  return 0;
}

int check(const std::string& dir, std::ostream& out, std::ostream& err) {
  std::optional<Rgb> gamePalette;
  if (auto rw0 = art::readFileBytes((fs::path(dir) / "rw0.kyn").string())) {
    if (auto pic = art::decodePcx(*rw0)) gamePalette = pic.value->palette;
  }
  int problems = 0;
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
    }
    for (const std::string& f : found) err << path.string() << ": " << f << "\n";
    problems += static_cast<int>(found.size());
  }
  if (problems > 0) return 1;
  out << "all " << gameFiles().size() << " files the game opens are in order\n";
  return 0;
}

int sheet(const std::string& dir, const std::string& pngFile, std::ostream& out,
          std::ostream& err) {
  constexpr int kColumns = 3, kGap = 8, kLabel = 12, kScale = 2;
  constexpr int kWidth = kColumns * (art::kScreenWidth + kGap) + kGap;
  Rgb palette = paletteIn(dir);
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
    if (!bytes) {
      err << "huxtool: " << (fs::path(dir) / r.name).string() << " is missing\n";
      return 1;
    }
    if (r.minFrames == 0) {
      auto pic = art::decodePcx(*bytes);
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
    const Image* image;
    int x, y, scale;
    std::string label;
  };
  std::vector<Placed> placed;
  std::vector<std::pair<std::string, std::pair<int, int>>> headings;
  int y = kGap;
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    int col = static_cast<int>(i % kColumns);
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
      int w = std::max(im.width * kScale, 16), h = im.height * kScale + kLabel;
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

  Image page(kWidth, y);
  std::fill(page.pixels.begin(), page.pixels.end(), backdrop);
  art::Canvas canvas(page);
  for (const auto& [name, at] : headings) art::drawText(page, at.first, at.second, name, ink);
  for (const Placed& p : placed) {
    if (p.scale == 1) {
      art::drawText(page, p.x, p.y - kLabel + 1, p.label, ink);
    } else {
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
  struct Command {
    const char* name;
    std::size_t arity;
    const char* usage;
  };
  static constexpr Command kCommands[] = {
      {"unpack", 2, "unpack FILE.hux DIR"},
      {"pack", 2, "pack DIR FILE.hux"},
      {"topng", 2, "topng FILE.kyn FILE.png"},
      {"tokyn", 2, "tokyn FILE.png FILE.kyn"},
      {"check", 1, "check DIR"},
      {"sheet", 2, "sheet DIR FILE.png"},
  };
  auto usage = [&] {
    err << "usage: huxtool";
    for (const Command& c : kCommands) err << (&c == kCommands ? " " : " | ") << c.usage;
    err << "\n";
    return 2;
  };
  if (args.empty()) return usage();
  for (const Command& c : kCommands) {
    if (args[0] != c.name) continue;
    if (args.size() != c.arity + 1) {
      err << "usage: huxtool " << c.usage << "\n";
      return 2;
    }
    const std::string& a = args[1];
    const std::string& b = args.size() > 2 ? args[2] : a;
    std::string_view n = c.name;
    if (n == "unpack") return unpack(a, b, out, err);
    if (n == "pack") return pack(a, b, out, err);
    if (n == "topng") return toPng(a, b, out, err);
    if (n == "tokyn") return toKyn(a, b, out, err);
    if (n == "check") return check(a, out, err);
    return sheet(a, b, out, err);
  }
  err << "huxtool: unknown command " << args[0] << "\n";
  return usage();
}

}  // namespace hux::tool
