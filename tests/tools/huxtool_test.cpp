#include "tools/huxtool/commands.h"

#include <gtest/gtest.h>
#include <png.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "tests/tools/test_files.h"
#include "tools/artbuild/palette.h"
#include "tools/huxtool/png_io.h"

namespace hux::tool {
namespace {

namespace fs = std::filesystem;
using art::test::kDataDir;
using art::test::ScratchDir;

struct Outcome {
  int code;
  std::string out, err;
};

Outcome huxtool(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  int code = run(args, out, err);
  return {code, out.str(), err.str()};
}

std::vector<std::uint8_t> bytesOf(const std::string& path) {
  return art::readFileBytes(path).value_or(std::vector<std::uint8_t>{});
}

int lineCount(const std::string& s) {
  return static_cast<int>(std::count(s.begin(), s.end(), '\n'));
}

TEST(HuxtoolRoundTrip, UnpackThenPackGivesBackEverySpriteSet) {
  ScratchDir dir;
  for (const Requirement& r : gameFiles()) {
    if (r.minFrames == 0) continue;
    std::string frames = dir / (std::string(r.name) + ".frames");
    Outcome up = huxtool({"unpack", (kDataDir / r.name).string(), frames});
    ASSERT_EQ(up.code, 0) << up.err;
    Outcome down = huxtool({"pack", frames, dir / r.name});
    ASSERT_EQ(down.code, 0) << down.err;
    EXPECT_EQ(bytesOf(dir / r.name), bytesOf((kDataDir / r.name).string())) << r.name;
  }
}

TEST(HuxtoolRoundTrip, ToPngThenToKynGivesBackEveryPicture) {
  ScratchDir dir;
  for (const Requirement& r : gameFiles()) {
    if (r.minFrames != 0) continue;
    std::string png = dir / (std::string(r.name) + ".png");
    Outcome a = huxtool({"topng", (kDataDir / r.name).string(), png});
    ASSERT_EQ(a.code, 0) << a.err;
    Outcome b = huxtool({"tokyn", png, dir / r.name});
    ASSERT_EQ(b.code, 0) << b.err;
    EXPECT_EQ(bytesOf(dir / r.name), bytesOf((kDataDir / r.name).string())) << r.name;
  }
}

// A true-colour PNG of `image` shown in `palette`, as a paint program would save it.
void writeRgbPng(const std::string& path, const art::Image& image, const art::Rgb& palette) {
  std::vector<std::uint8_t> rgb;
  for (std::uint8_t p : image.pixels) rgb.insert(rgb.end(), &palette[p * 3], &palette[p * 3 + 3]);
  png_image out;
  std::memset(&out, 0, sizeof out);
  out.version = PNG_IMAGE_VERSION;
  out.width = static_cast<png_uint_32>(image.width);
  out.height = static_cast<png_uint_32>(image.height);
  out.format = PNG_FORMAT_RGB;
  ASSERT_TRUE(png_image_write_to_file(&out, path.c_str(), 0, rgb.data(), 0, nullptr));
}

TEST(HuxtoolToKyn, TrueColourPicturesAreMappedToTheGamesColours) {
  ScratchDir dir;
  auto original = art::decodePcx(bytesOf((kDataDir / "rw4.kyn").string()));
  ASSERT_TRUE(original);
  writeRgbPng(dir / "rw4.png", original.value->image, art::gamePalette());
  Outcome o = huxtool({"tokyn", dir / "rw4.png", dir / "rw4.kyn"});
  ASSERT_EQ(o.code, 0) << o.err;
  auto mapped = art::decodePcx(bytesOf(dir / "rw4.kyn"));
  ASSERT_TRUE(mapped) << mapped.error;
  EXPECT_EQ(mapped.value->palette, art::gamePalette());
  const art::Rgb& p = art::gamePalette();
  // Every colour of the picture is in the palette, so every pixel shows exactly its colour.
  for (std::size_t i = 0; i < original.value->image.pixels.size(); ++i) {
    int a = original.value->image.pixels[i], b = mapped.value->image.pixels[i];
    ASSERT_TRUE(std::equal(&p[a * 3], &p[a * 3 + 3], &p[b * 3])) << "pixel " << i;
  }
}

TEST(HuxtoolPack, TrueColourFramesKeepTransparencyAndColours) {
  ScratchDir dir;
  art::Image f(3, 1);
  f.pixels = {0, 37, 200};
  std::vector<std::uint8_t> rgba = {9, 9, 9, 0};  // a transparent pixel of any colour
  for (int i : {37, 200}) {
    rgba.insert(rgba.end(), &art::gamePalette()[i * 3], &art::gamePalette()[i * 3 + 3]);
    rgba.push_back(255);
  }
  png_image out;
  std::memset(&out, 0, sizeof out);
  out.version = PNG_IMAGE_VERSION;
  out.width = 3;
  out.height = 1;
  out.format = PNG_FORMAT_RGBA;
  fs::create_directories(dir / "f");
  ASSERT_TRUE(
      png_image_write_to_file(&out, (dir / "f/frame01.png").c_str(), 0, rgba.data(), 0, nullptr));
  ASSERT_EQ(huxtool({"pack", dir / "f", dir / "x.hux"}).code, 0);
  EXPECT_EQ(bytesOf(dir / "x.hux"), art::encodeHux({f}));
}

TEST(HuxtoolCheck, TheBuiltDataIsInOrder) {
  Outcome o = huxtool({"check", kDataDir.string()});
  EXPECT_EQ(o.code, 0) << o.err;
  EXPECT_EQ(o.err, "");
}

TEST(HuxtoolCheck, ReportsEveryProblemOnItsOwnLine) {
  ScratchDir dir;
  for (const auto& e : fs::directory_iterator(kDataDir)) {
    fs::copy_file(e.path(), dir.path() / e.path().filename());
  }
  fs::remove(dir.path() / "mouse.hux");
  auto bomb = art::decodeHux(bytesOf((kDataDir / "huxb.hux").string()));
  bomb.value->resize(7);
  art::writeFileBytes(dir / "huxb.hux", art::encodeHux(*bomb.value));
  std::vector<std::uint8_t> wide = bytesOf((kDataDir / "rw1.kyn").string());
  wide[12] = 0x80;  // resolution word 640: the game would take it as the stride
  wide[13] = 0x02;
  art::writeFileBytes(dir / "rw1.kyn", wide);
  std::vector<std::uint8_t> recoloured = bytesOf((kDataDir / "exb.kyn").string());
  recoloured.back() ^= 0x04;
  art::writeFileBytes(dir / "exb.kyn", recoloured);
  std::vector<std::uint8_t> cut = bytesOf((kDataDir / "metro.hux").string());
  cut.resize(cut.size() / 2);
  art::writeFileBytes(dir / "metro.hux", cut);

  Outcome o = huxtool({"check", dir.path().string()});
  EXPECT_EQ(o.code, 1);
  EXPECT_EQ(lineCount(o.err), 5) << o.err;
  for (const char* expected :
       {"mouse.hux: is missing", "huxb.hux: has 7 frames",
        "rw1.kyn: has resolution words 640 x 200", "exb.kyn: has a palette other than rw0.kyn's",
        "metro.hux: frame 1: the file ends inside the frame"}) {
    EXPECT_NE(o.err.find(expected), std::string::npos) << expected << "\n" << o.err;
  }
}

TEST(HuxtoolCheck, AnEmptyFolderMissesEveryFile) {
  ScratchDir dir;
  Outcome o = huxtool({"check", dir.path().string()});
  EXPECT_EQ(o.code, 1);
  EXPECT_EQ(lineCount(o.err), static_cast<int>(gameFiles().size()));
}

TEST(HuxtoolErrors, BadInputsGiveOneLineAndAFailureCode) {
  ScratchDir dir;
  art::writeFileBytes(dir / "junk", {1, 2, 3, 4, 5});
  art::writeFileBytes(dir / "junk.png", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0});
  fs::create_directories(dir / "frames");
  art::writeFileBytes(dir / "frames/frame01.png", {1, 2, 3});
  ASSERT_EQ(writeIndexedPng(dir / "small.png", art::Image(10, 10, 3), art::gamePalette(), false),
            "");
  struct Case {
    std::vector<std::string> args;
    const char* says;
  };
  const Case cases[] = {
      {{"unpack", dir / "missing.hux", dir / "out"}, "cannot read"},
      {{"unpack", dir / "junk", dir / "out"}, "junk:"},
      {{"topng", dir / "junk", dir / "x.png"}, "junk:"},
      {{"tokyn", dir / "junk", dir / "x.kyn"}, "not a PNG"},
      {{"tokyn", dir / "junk.png", dir / "x.kyn"}, "damaged"},
      {{"tokyn", dir / "small.png", dir / "x.kyn"}, "is 10 x 10; a picture must be 320 x 200"},
      {{"pack", dir / "frames", dir / "x.hux"}, "not a PNG"},
      {{"pack", dir / "nothing", dir / "x.hux"}, "no "},
      {{"sheet", dir.path().string(), dir / "s.png"}, "missing"},
  };
  for (const Case& c : cases) {
    Outcome o = huxtool(c.args);
    EXPECT_EQ(o.code, 1) << c.args[0] << " " << c.args[1];
    EXPECT_EQ(lineCount(o.err), 1) << o.err;
    EXPECT_NE(o.err.find(c.says), std::string::npos) << o.err;
  }
  EXPECT_EQ(huxtool({}).code, 2);
  EXPECT_EQ(huxtool({"check"}).code, 2);
  EXPECT_EQ(huxtool({"paint", "x"}).code, 2);
}

TEST(HuxtoolSheet, ShowsEveryPictureAndFrame) {
  ScratchDir dir;
  Outcome o = huxtool({"sheet", kDataDir.string(), dir / "sheet.png"});
  ASSERT_EQ(o.code, 0) << o.err;
  auto png = readPng(dir / "sheet.png");
  ASSERT_TRUE(png) << png.error;
  EXPECT_GE(png.value->width, 3 * 320);
  EXPECT_GE(png.value->height, 5 * 200);
}

TEST(HuxtoolProgram, ExitCodesReachTheShell) {
  ScratchDir dir;
  std::string tool = HUX_TEST_HUXTOOL;
  EXPECT_EQ(std::system((tool + " check " + kDataDir.string() + " >/dev/null").c_str()), 0);
  int status = std::system((tool + " check " + dir.path().string() + " 2>/dev/null").c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
}

}  // namespace
}  // namespace hux::tool
