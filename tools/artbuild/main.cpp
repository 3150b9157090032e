// The art builder: every sprite source in ASSETS/sprites (NAME.txt) becomes NAME.hux and every
// picture program in ASSETS/pictures (NAME.pic) becomes NAME.kyn, all in OUT. The files in
// ASSETS/pictures/parts are only included by the others.
//
// With --icons, the icon source ICON.txt (a sprite source of square drawings of the hero's head)
// becomes ICON_DIR/SIZExSIZE/apps/huxlerama.png for every size of the icon theme, and HEADER the
// window's icon as C++ pixels.
//
// With --colours, HEADER lists the colours each sprite set's source draws in, for huxtool check.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string_view>

#include "tools/artbuild/colour_map.h"
#include "tools/artbuild/font.h"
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

// Every sprite source in ASSETS/sprites, parsed, by the name of the file it becomes.
Result<SpriteLibrary> loadSprites(const fs::path& assets) {
  SpriteLibrary sprites;
  for (const fs::path& src : filesWithExtension(assets / "sprites", ".txt")) {
    auto text = readText(src);
    if (!text) return Result<SpriteLibrary>::fail("cannot read " + src.string());
    Result<SpriteSource> parsed = parseSpriteSource(*text, {assets / "sprites"});
    if (!parsed) return Result<SpriteLibrary>::fail(src.filename().string() + " " + parsed.error);
    sprites[src.stem().string() + ".hux"] = std::move(parsed.value->frames);
  }
  if (sprites.empty()) {
    return Result<SpriteLibrary>::fail("no sprite sources in " + (assets / "sprites").string());
  }
  return {std::move(sprites), {}};
}

int writeColours(const fs::path& assets, const fs::path& header) {
  Result<SpriteLibrary> sprites = loadSprites(assets);
  if (!sprites) return failWith(sprites.error);
  std::ostringstream h;
  h << "#pragma once\n"
       "// The colours each sprite set's source draws in, by huxartbuild from assets/sprites.\n\n"
       "namespace hux::tool {\n\n"
       "struct ArtColours {\n"
       "  const char* name;\n"
       "  // 64 hex digits, the highest bit of the first for colour 0.\n"
       "  const char* used;\n"
       "};\n\n"
       "inline constexpr ArtColours kArtColours[] = {\n";
  for (const auto& [name, frames] : *sprites.value) {
    std::array<bool, 256> used = coloursUsed(frames);
    std::string hex;
    for (int i = 0; i < 256; i += 4) {
      int nibble = used[i] * 8 + used[i + 1] * 4 + used[i + 2] * 2 + used[i + 3];
      hex += "0123456789abcdef"[nibble];
    }
    h << "    {\"" << name << "\", \"" << hex << "\"},\n";
  }
  h << "};\n\n}  // namespace hux::tool\n";
  std::string code = h.str();
  // Written only when it changed, so that huxtool is not compiled again for nothing.
  if (readText(header) == code) return 0;
  std::error_code ec;
  fs::create_directories(header.parent_path(), ec);
  if (!writeFileBytes(header.string(), std::vector<std::uint8_t>(code.begin(), code.end()))) {
    return failWith("cannot write " + header.string());
  }
  return 0;
}

// The palette and the font of ASSETS, where it has them; else the built-in copies.
int useArtOf(const fs::path& assets) {
  if (auto text = readText(assets / "palette.txt")) {
    if (std::string why = usePalette(*text); !why.empty()) return failWith("palette.txt " + why);
  }
  if (auto text = readText(assets / "font.txt")) {
    if (std::string why = useFont(*text); !why.empty()) return failWith("font.txt " + why);
  }
  return 0;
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
  // Written only when it changed, so that the desktop host is not compiled again for nothing.
  if (readText(header) == code) return 0;
  if (!writeFileBytes(header.string(), std::vector<std::uint8_t>(code.begin(), code.end()))) {
    return failWith("cannot write " + header.string());
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::string_view(argv[1]) == "--icons") {
    if (int failed = useArtOf(fs::path(argv[2]).parent_path())) return failed;
    return buildIcons(argv[2], argv[3], argv[4]);
  }
  if (argc == 4 && std::string_view(argv[1]) == "--colours") return writeColours(argv[2], argv[3]);
  if (argc != 3) {
    return failWith(
        "usage: huxartbuild ASSETS_DIR OUT_DIR | --icons ICON.txt ICON_DIR HEADER | --colours "
        "ASSETS_DIR HEADER");
  }
  fs::path assets = argv[1], out = argv[2];
  if (int failed = useArtOf(assets)) return failed;
  std::error_code ec;
  fs::create_directories(out, ec);
  if (ec) return failWith("cannot create " + out.string() + ": " + ec.message());

  Result<SpriteLibrary> loaded = loadSprites(assets);
  if (!loaded) return failWith(loaded.error);
  const SpriteLibrary& sprites = *loaded.value;
  for (const auto& [name, frames] : sprites) {
    if (!writeFileBytes((out / name).string(), encodeHux(frames))) {
      return failWith("cannot write " + (out / name).string());
    }
  }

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
