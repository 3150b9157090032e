// The art builder: every sprite source in ASSETS/sprites (NAME.txt) becomes NAME.hux and every
// picture program in ASSETS/pictures (NAME.pic) becomes NAME.kyn, all in OUT. The files in
// ASSETS/pictures/parts are only included by the others.
//
// With --icons, the icon source ICON.txt (a sprite source of square drawings of the hero's head)
// becomes ICON_DIR/SIZExSIZE/apps/huxlerama.png for every size of the icon theme, and HEADER the
// window's icon as C++ pixels.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string_view>

#include "tools/artbuild/formats.h"
#include "tools/artbuild/icon.h"
#include "tools/artbuild/palette.h"
#include "tools/artbuild/picture_script.h"
#include "tools/artbuild/png_io.h"
#include "tools/artbuild/sprite_source.h"

namespace fs = std::filesystem;
using namespace hux::art;

namespace {

std::vector<fs::path> filesWithExtension(const fs::path& dir, const std::string& ext) {
  std::vector<fs::path> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) {
    if (e.is_regular_file() && e.path().extension() == ext) out.push_back(e.path());
  }
  // Directory order differs between machines; the build must not.
  std::sort(out.begin(), out.end());
  return out;
}

int failWith(const std::string& line) {
  std::cerr << "huxartbuild: " << line << "\n";
  return 1;
}

std::optional<std::string> readText(const fs::path& path) {
  std::ifstream in(path);
  if (!in) return std::nullopt;
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

int buildIcons(const fs::path& source, const fs::path& iconDir, const fs::path& header) {
  auto text = readText(source);
  if (!text) return failWith("cannot read " + source.string());
  Result<SpriteSource> parsed = parseSpriteSource(*text);
  if (!parsed) return failWith(source.filename().string() + " " + parsed.error);
  for (const Image& f : parsed.value->frames) {
    if (f.width != f.height) return failWith(source.filename().string() + ": icons are square");
  }
  const Rgb& palette = gamePalette();
  for (int size : kIconSizes) {
    std::string side = std::to_string(size);
    fs::path dir = iconDir / (side + "x" + side) / "apps";
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) return failWith("cannot create " + dir.string() + ": " + ec.message());
    std::string why = writeRgbaPng((dir / "huxlerama.png").string(), size, size,
                                   iconPixels(parsed.value->frames, palette, size));
    if (!why.empty()) return failWith(why);
  }
  std::error_code ec;
  fs::create_directories(header.parent_path(), ec);
  std::string code =
      windowIconHeader(iconPixels(parsed.value->frames, palette, kWindowIconSize), kWindowIconSize);
  if (!writeFileBytes(header.string(), std::vector<std::uint8_t>(code.begin(), code.end()))) {
    return failWith("cannot write " + header.string());
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::string_view(argv[1]) == "--icons") {
    return buildIcons(argv[2], argv[3], argv[4]);
  }
  if (argc != 3) {
    return failWith("usage: huxartbuild ASSETS_DIR OUT_DIR | --icons ICON.txt ICON_DIR HEADER");
  }
  fs::path assets = argv[1], out = argv[2];
  std::error_code ec;
  fs::create_directories(out, ec);
  if (ec) return failWith("cannot create " + out.string() + ": " + ec.message());

  SpriteLibrary sprites;
  for (const fs::path& src : filesWithExtension(assets / "sprites", ".txt")) {
    std::ifstream in(src);
    std::stringstream text;
    text << in.rdbuf();
    Result<SpriteSource> parsed = parseSpriteSource(text.str());
    if (!parsed) return failWith(src.filename().string() + " " + parsed.error);
    std::string name = src.stem().string() + ".hux";
    if (!writeFileBytes((out / name).string(), encodeHux(parsed.value->frames))) {
      return failWith("cannot write " + (out / name).string());
    }
    sprites[name] = std::move(parsed.value->frames);
  }
  if (sprites.empty()) return failWith("no sprite sources in " + (assets / "sprites").string());

  std::vector<fs::path> pictures = filesWithExtension(assets / "pictures", ".pic");
  if (pictures.empty()) return failWith("no picture programs in " + (assets / "pictures").string());
  for (const fs::path& src : pictures) {
    Result<Image> image = runPictureScript(src.string(), sprites);
    if (!image) return failWith(image.error);
    std::string name = src.stem().string() + ".kyn";
    if (!writeFileBytes((out / name).string(), encodePcx(*image.value, gamePalette()))) {
      return failWith("cannot write " + (out / name).string());
    }
  }
  return 0;
}
