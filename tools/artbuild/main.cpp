// The art builder: every sprite source in ASSETS/sprites (NAME.txt) becomes NAME.hux and every
// picture program in ASSETS/pictures (NAME.pic) becomes NAME.kyn, all in OUT. The files in
// ASSETS/pictures/parts are only included by the others.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "tools/artbuild/formats.h"
#include "tools/artbuild/palette.h"
#include "tools/artbuild/picture_script.h"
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

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return failWith("usage: huxartbuild ASSETS_DIR OUT_DIR");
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
