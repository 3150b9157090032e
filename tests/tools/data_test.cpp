// The data files the build draws: the same bytes on every build, decoded by the game's own
// readers to exactly what was drawn, readable by a common PCX reader, and fitted to the world.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

#include "display/display.h"
#include "images/picture.h"
#include "images/sprites.h"
#include "tests/support/machine.h"
#include "tests/tools/test_files.h"
#include "tools/artbuild/palette.h"
#include "tools/artbuild/picture_script.h"
#include "tools/artbuild/sprite_source.h"
#include "tools/huxtool/commands.h"

namespace hux::art {
namespace {

namespace fs = std::filesystem;
using test::kAssetsDir;
using test::kDataDir;
using test::ScratchDir;

// A file that cannot be read comes back as an empty vector instead of stopping the test, so the
// failure shows up in the comparison or decoder that receives it.
std::vector<std::uint8_t> bytesOf(const fs::path& path) {
  return readFileBytes(path.string()).value_or(std::vector<std::uint8_t>{});
}

std::vector<std::string> pictureNames() {
  std::vector<std::string> names;
  for (const tool::Requirement& r : tool::gameFiles()) {
    // A requirement with minFrames 0 is a picture. The sprite tests below use the same field the
    // other way round and skip these entries.
    if (r.minFrames == 0) names.push_back(r.name);
  }
  return names;
}

std::vector<Image> framesOf(const std::string& name) {
  auto frames = decodeHux(bytesOf(kDataDir / name));
  // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and cannot
  // stand in a function that returns one. A failed decode is recorded here and the caller gets an
  // empty vector.
  EXPECT_TRUE(frames) << name << ": " << frames.error;
  return frames ? *frames.value : std::vector<Image>{};
}

// The sprite library as the builder makes it, from the sources.
SpriteLibrary spritesFromSources() {
  SpriteLibrary lib;
  for (const auto& e : fs::directory_iterator(kAssetsDir / "sprites")) {
    std::ifstream in(e.path());
    std::stringstream text;
    text << in.rdbuf();
    auto parsed = parseSpriteSource(text.str());
    EXPECT_TRUE(parsed) << e.path() << ": " << parsed.error;
    // The key is the name of the built file, not of the source: huxler3.txt is stored as
    // huxler3.hux. Each set goes in under its own key, so the unspecified order of
    // directory_iterator does not matter.
    if (parsed) lib[e.path().stem().string() + ".hux"] = parsed.value->frames;
  }
  return lib;
}

TEST(ArtBuilder, WritesTheSameBytesOnEveryBuild) {
  ScratchDir dir;
  std::string cmd =
      std::string(HUX_TEST_ARTBUILD) + " " + kAssetsDir.string() + " " + dir.path().string();
  // ASSERT, because the comparisons below mean nothing without the builder's output.
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  int files = 0;
  for (const auto& e : fs::directory_iterator(dir.path())) {
    EXPECT_EQ(bytesOf(e.path()), bytesOf(kDataDir / e.path().filename())) << e.path();
    ++files;
  }
  // The loop above sees just the files that were written, so a file the builder left out would
  // pass unnoticed without this count.
  EXPECT_EQ(files, static_cast<int>(tool::gameFiles().size()));
}

TEST(ArtBuilder, ReportsASourceMistakeAndFails) {
  ScratchDir dir;
  fs::create_directories(dir.path() / "assets/sprites");
  fs::create_directories(dir.path() / "assets/pictures");
  std::ofstream(dir / "assets/sprites/a.txt") << "frame 1 2x2\nQQ\n";
  std::string cmd = std::string(HUX_TEST_ARTBUILD) + " " + (dir / "assets") + " " + (dir / "out") +
                    " 2>" + (dir / "err");
  // std::system gives back a status but no output, which is why the command sends stderr to a file
  // that is read afterwards.
  EXPECT_NE(std::system(cmd.c_str()), 0);
  std::ifstream err(dir / "err");
  std::string line;
  std::getline(err, line);
  EXPECT_NE(line.find("a.txt line 2"), std::string::npos) << line;
}

// Runs the game's own picture and sprite readers on the built data, through a rig whose file
// system is rooted at kDataDir. The names passed to the readers are therefore bare file names such
// as rw0.kyn.
class GameReaders : public ::testing::Test {
 protected:
  test::Rig rig{{.display = false, .audio = false},
                {.fileSystem = std::make_shared<PosixFileSystem>(kDataDir.string())}};
  // These references bind to members of rig, and members are initialised in the order of
  // declaration, so rig has to stay above them.
  Pc& pc = rig.pc;
  Runtime& runtime = rig.runtime;
  Display& display = rig.display;
  Pictures& pictures = rig.pictures;
  Sprites& sprites = rig.sprites;

  // gtest calls this before each test body on a newly built fixture, so what one test draws or
  // loads is not carried into the next.
  void SetUp() override { display.initVBlocks(); }
};

TEST_F(GameReaders, EveryPictureDecodesToExactlyTheImageTheBuilderDrew) {
  SpriteLibrary lib = spritesFromSources();
  for (const std::string& name : pictureNames()) {
    // Drops the four characters of ".kyn": rw0.kyn becomes rw0, whose script is pictures/rw0.pic.
    std::string stem = name.substr(0, name.size() - 4);
    // The expected image comes from running the script again, not from decoding the built file, so
    // a fault in the file or its reader cannot appear on both sides of the comparison. The library
    // supplies sprites built from the sources as well.
    auto drawn = runPictureScript((kAssetsDir / "pictures" / (stem + ".pic")).string(), lib);
    ASSERT_TRUE(drawn) << drawn.error;
    // Paint the screen first, so a line the decoder missed shows.
    std::fill_n(display.targetBuffer, Pc::kFrameBytes, 0xEE);
    pictures.drawPicture(PString(name));
    EXPECT_TRUE(
        std::equal(drawn.value->pixels.begin(), drawn.value->pixels.end(), pc.frameBuffer()))
        << name;
  }
}

TEST_F(GameReaders, ThePaletteOfRw0IsTheGamesPalette) {
  pictures.readPalette("rw0.kyn");
  for (std::size_t i = 0; i < 768; ++i) {
    // The game keeps a quarter of each intensity, so 220 in the builder's palette is 55 here. The
    // 768 values are 256 colours of three channels, and ASSERT stops at the first that differs.
    ASSERT_EQ(display.masterPalette[i], gamePalette()[i] / 4) << i;
  }
}

TEST_F(GameReaders, EverySpriteSetLoadsWithTheFramesTheGameDraws) {
  for (const tool::Requirement& r : tool::gameFiles()) {
    if (r.minFrames == 0) continue;
    SpriteSet set;
    sprites.loadSpriteSet(set, PString(r.name));
    // A minimum and not an exact count: a set may carry more frames than the game asks for.
    EXPECT_GE(set.count, r.minFrames) << r.name;
    // Each pass loads into a new SpriteSet, so this one is freed before it goes out of scope.
    sprites.freeSpriteSet(set);
  }
}

TEST(CommonReader, ImageMagickSeesThePixelsOfEveryPicture) {
  // The real program, not a stand-in that may be earlier on the PATH.
  const char* convert = "/usr/bin/convert";
  if (!fs::exists(convert)) GTEST_SKIP() << "ImageMagick (/usr/bin/convert) is not installed";
  ScratchDir dir;
  for (const std::string& name : pictureNames()) {
    std::string out = dir / (name + ".rgb");
    // The pcx: prefix names the format, since the .kyn ending tells ImageMagick nothing. The rgb:
    // output is bare triplets of one byte a channel, with no header, so a pixel's place in the
    // file can be computed.
    std::string cmd = std::string(convert) + " pcx:" + (kDataDir / name).string() +
                      " -depth 8 rgb:" + out + " 2>/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << name;
    auto pic = decodePcx(bytesOf(kDataDir / name));
    ASSERT_TRUE(pic);
    std::vector<std::uint8_t> seen = bytesOf(out);
    // Checked before the loop because the loop indexes by pixel: 320 x 200 pixels of three bytes
    // are 192000 bytes.
    ASSERT_EQ(seen.size(), 320u * 200 * 3) << name;
    for (std::size_t i = 0; i < pic.value->image.pixels.size(); ++i) {
      int p = pic.value->image.pixels[i];
      // Pixel i fills bytes 3i to 3i + 2, so pixel 320, the first of the second row, is at 960 to
      // 962. Colours are compared, since the raw output holds no palette numbers.
      ASSERT_TRUE(std::equal(&seen[i * 3], &seen[i * 3 + 3], &pic.value->palette[p * 3]))
          << name << " pixel " << i;
    }
  }
}

// The lowest row of a frame that holds a pixel, or -1.
int lowestRow(const Image& f) {
  // Searches from the bottom up, so the first row with a pixel other than 0, the transparent
  // colour, is the answer. A blank frame gives -1, which fails the floor test below.
  for (int y = f.height - 1; y >= 0; --y) {
    for (int x = 0; x < f.width; ++x) {
      if (f.at(x, y)) return y;
    }
  }
  return -1;
}

TEST(WorldFit, FiguresStandOnTheFloorLine) {
  // Drawn at y 150 (the bomb at the hero's y - 15), their feet reach y 189, the row above the
  // floor line at 190 that every room draws.
  struct Case {
    const char* set;
    // The screen row of the frame's top. The lowest drawn row must make up the rest of the way to
    // 189: row 39 for a set drawn at 150, row 54 for the bomb at 135.
    int drawnAt;
  };
  for (const Case& c : {Case{"huxler3.hux", 150},
                        {"mouse.hux", 150},
                        {"huxbom.hux", 150},
                        {"rabbit.hux", 150},
                        {"huxb.hux", 135}}) {
    std::vector<Image> frames = framesOf(c.set);
    for (std::size_t i = 0; i < frames.size(); ++i) {
      // Checks each frame of the set, so a figure cannot sink or hover partway through its
      // animation. The message counts frames from 1, as the sprite sources do.
      EXPECT_EQ(c.drawnAt + lowestRow(frames[i]), 189) << c.set << " frame " << i + 1;
    }
  }
  for (const char* room : {"rw0.kyn", "rw1.kyn", "rw2.kyn", "rw3.kyn", "rw4.kyn", "rw5.kyn",
                           "rw6.kyn", "rw7.kyn", "rw9.kyn"}) {
    auto pic = decodePcx(bytesOf(kDataDir / room));
    ASSERT_TRUE(pic);
    // Samples eight columns, x 0 to 280, which must all hold colour 1 in the row where the feet
    // end.
    for (int x = 0; x < 320; x += 40)
      EXPECT_EQ(pic.value->image.at(x, 189), 1) << room << " x " << x;
  }
}

TEST(WorldFit, SizesMatchTheDistancesTheGameCountsAsATouch) {
  std::vector<Image> blast = framesOf("huxb.hux");
  // Has to stop the test on a mismatch, because the lines below index frame 8 as blast[7].
  ASSERT_EQ(blast.size(), 8u);
  // The blast hurts creatures within 50 pixels either way.
  EXPECT_GE(blast[7].width, 90);
  // Fifty pixels either way make 100, and the drawn width may differ from that by 10.
  EXPECT_LE(blast[7].width, 110);
  // Lives icons stand 12 pixels apart.
  EXPECT_LE(framesOf("huxself.hux")[0].width, 11);
  // The train's car clears a crawling hero (y 150 + the crawl frame's top) and hits one who
  // stands: its lowest row lies between the two heads.
  Image car = framesOf("metro.hux")[0];
  Image crawl = framesOf("huxler3.hux")[4];
  int crawlTop = 0;
  // Counts the blank rows above the crawling figure. The height test comes first so that a blank
  // frame ends the loop before the iterators pass the last pixel.
  while (crawlTop < crawl.height && std::all_of(crawl.pixels.begin() + crawlTop * crawl.width,
                                                crawl.pixels.begin() + (crawlTop + 1) * crawl.width,
                                                [](std::uint8_t p) { return p == 0; })) {
    ++crawlTop;
  }
  // Both sides are screen rows. If the crawl frame had 20 blank rows on top, the car's lowest row
  // would have to land between 151 and 169, which is row 42 to 60 of its own frame.
  EXPECT_LT(109 + lowestRow(car), 150 + crawlTop);
  EXPECT_GT(109 + lowestRow(car), 150);
}

}  // namespace
}  // namespace hux::art

namespace hux::art {
namespace {

namespace fs = std::filesystem;
using test::kAssetsDir;
using test::ScratchDir;

// A copy of the art's sources a test may change, built by the real art builder.
class ModdedAssets : public ::testing::Test {
 protected:
  ScratchDir dir;
  void SetUp() override { fs::copy(kAssetsDir, dir / "assets", fs::copy_options::recursive); }
  // Returns an empty string on success and otherwise the first line of stderr. A failure that
  // printed nothing becomes "failed", so a failed build can never look like a good one. Each call
  // writes the err file anew.
  std::string build(const std::string& out = "out") {
    std::string cmd = std::string(HUX_TEST_ARTBUILD) + " " + (dir / "assets") + " " + (dir / out) +
                      " 2>" + (dir / "err");
    if (std::system(cmd.c_str()) == 0) return "";
    std::ifstream err(dir / "err");
    std::string line;
    std::getline(err, line);
    return line.empty() ? "failed" : line;
  }
  std::vector<std::uint8_t> built(const std::string& name, const std::string& out = "out") {
    return readFileBytes(dir / (out + "/" + name)).value_or(std::vector<std::uint8_t>{});
  }
  void replaceIn(const std::string& file, const std::string& from, const std::string& to) {
    std::ifstream in(dir / ("assets/" + file));
    std::stringstream text;
    text << in.rdbuf();
    std::string s = text.str();
    auto at = s.find(from);
    // Without this check a changed source file would leave the edit undone and the test would
    // build unmodified assets. ASSERT returns from this helper alone; the test body carries on
    // with the failure recorded.
    ASSERT_NE(at, std::string::npos) << from;
    // Replaces the first occurrence only, so `from` must be long enough to pick out the right
    // line.
    s.replace(at, from.size(), to);
    std::ofstream(dir / ("assets/" + file)) << s;
  }
};

TEST_F(ModdedAssets, APaintedPngSourceBuildsIntoTheDataAndSurvivesARebuild) {
  // The modder's way: the hero's frame 1 out as a PNG, painted over in an editor, kept as the
  // source of frame 3, and a painted patch on a room.
  ASSERT_EQ(build("before"), "");
  auto hero = decodeHux(built("huxler3.hux", "before"));
  ASSERT_TRUE(hero);
  ASSERT_EQ(
      hux::tool::run({"unpack", dir / "before/huxler3.hux", dir / "frames"}, std::cout, std::cerr),
      0);
  std::string red = "#C81818";  // red8, exactly a colour of the palette
  // ImageMagick applies its operators in order, so the point is drawn after the flop and lands at
  // (10, 20) of the mirrored frame. The expected image below is made in the same order.
  std::string convert = "/usr/bin/convert '" + (dir / "frames/frame01.png") + "' -flop -fill '" +
                        red + "' -draw 'point 10,20' PNG32:'" +
                        (dir / "assets/sprites/hero-3.png") + "'";
  ASSERT_EQ(std::system(convert.c_str()), 0);
  // Frame 3 was already the mirror of frame 1, so the painted PNG should change it by a single
  // pixel.
  replaceIn("sprites/huxler3.txt", "frame 3 mirror 1", "frame 3 png hero-3.png");
  std::string patch = "/usr/bin/convert -size 4x3 xc:'" + red + "' PNG24:'" +
                      (dir / "assets/pictures/patch.png") + "'";
  ASSERT_EQ(std::system(patch.c_str()), 0);
  std::ofstream(dir / "assets/pictures/rw4.pic", std::ios::app) << "image patch.png 100 20\n";

  // Builds twice from the same edited assets into separate folders, so the two results can be
  // compared afterwards.
  for (const char* out : {"first", "again"}) {
    ASSERT_EQ(build(out), "") << out;
    auto frames = decodeHux(built("huxler3.hux", out));
    ASSERT_TRUE(frames) << frames.error;
    Image expected = (*hero.value)[0];
    for (int y = 0; y < expected.height; ++y) {
      for (int x = 0; x < expected.width; ++x) {
        expected.set(x, y, (*hero.value)[0].at(expected.width - 1 - x, y));
      }
    }
    expected.set(10, 20, *colourByName("red8"));
    EXPECT_TRUE((*frames.value)[2] == expected) << out;
    auto room = decodePcx(built("rw4.kyn", out));
    ASSERT_TRUE(room);
    EXPECT_EQ(room.value->image.at(100, 20), *colourByName("red8"));
    // The patch is 4 x 3 with its corner at (100, 20), so its last pixel is at (100 + 3, 20 + 2).
    // Checking both corners shows that the whole patch was placed, at the right spot.
    EXPECT_EQ(room.value->image.at(103, 22), *colourByName("red8"));
  }
  EXPECT_EQ(built("huxler3.hux", "first"), built("huxler3.hux", "again"));
  // The painted PNG is now a source, and a build must leave it where it is.
  EXPECT_TRUE(fs::exists(dir / "assets/sprites/hero-3.png"));
}

TEST_F(ModdedAssets, APaintedColourOutsideThePaletteNamesTheFileAndPixel) {
  std::string convert =
      "/usr/bin/convert -size 2x2 xc:'#FF00FE' PNG24:'" + (dir / "assets/sprites/odd.png") + "'";
  ASSERT_EQ(std::system(convert.c_str()), 0);
  // Nothing else is edited: a source added to the sprites folder is expected to be read by the
  // next build.
  std::ofstream(dir / "assets/sprites/odd.txt") << "frame 1 png odd.png\n";
  std::string why = build();
  EXPECT_NE(why.find("odd.txt line 1: odd.png: pixel (0, 0) is #FF00FE"), std::string::npos) << why;
}

TEST_F(ModdedAssets, ThePaletteAndTheFontAreReadFromTheAssets) {
  ASSERT_EQ(build("before"), "");
  // The sky ramp's middle key made green; every picture carries the new colours.
  replaceIn("palette.txt", "8:64,124,220", "8:64,220,124");
  // The capital H drawn as a full block, on the title picture.
  replaceIn("font.txt", "glyph H\n#...#\n#...#\n#...#\n#####\n#...#\n#...#\n#...#",
            "glyph H\n#####\n#####\n#####\n#####\n#####\n#####\n#####");
  ASSERT_EQ(build(), "");
  auto before = decodePcx(built("rw0.kyn", "before")), after = decodePcx(built("rw0.kyn"));
  ASSERT_TRUE(before && after);
  int sky8 = *colourByName("sky8");
  // A colour takes three bytes, red, green and blue, so + 1 and + 2 are green and blue. The edit
  // swapped 124 and 220 in the key.
  EXPECT_EQ(after.value->palette[sky8 * 3 + 1], 220);
  EXPECT_EQ(after.value->palette[sky8 * 3 + 2], 124);
  for (int i = 0; i < 256; ++i) {
    // Sixteen numbers make a ramp, so i / 16 is the ramp of colour i. The whole sky ramp is left
    // out, since its other shades may move with the changed key.
    if (i / 16 == sky8 / 16) continue;
    EXPECT_EQ(after.value->palette[i * 3], before.value->palette[i * 3]) << i;
  }
  EXPECT_NE(built("huxhob.kyn"), built("huxhob.kyn", "before"));

  // Comes last because it leaves the palette unreadable: the key now has two channels instead of
  // three, and any later build in this test would fail too.
  replaceIn("palette.txt", "grey   0:0,0,0", "grey   0:0,0");
  EXPECT_NE(build().find("palette.txt line"), std::string::npos);
}

}  // namespace
}  // namespace hux::art
