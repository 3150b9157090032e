/*
 * Tests the huxtool commands by calling run() in this process with string streams, and at the end
 * by starting the built program itself. Most tests take files from the built data, pass them
 * through one or two commands in a scratch folder, and compare the resulting bytes or pixels with
 * the originals. Others damage or recolour files first and check the exit code, the number of
 * message lines and their wording. Codes follow one scheme: 0 for success, even with warnings, 1
 * for a failed command and 64 for a bad command line.
 */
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
#include "tools/artbuild/png_io.h"
#include "tools/artbuild/sprite_source.h"

namespace hux::tool {
namespace {

namespace fs = std::filesystem;
using art::readPng;
using art::writeIndexedPng;
using test::kDataDir;
using test::ScratchDir;

struct Outcome {
  int code;
  std::string out, err;
};

// Keeps what a command prints for results apart from its messages, so a test can demand that one
// of the two is empty.
Outcome huxtool(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  int code = run(args, out, err);
  return {code, out.str(), err.str()};
}

// An unreadable file gives no bytes, so a command that wrote no output fails the comparison with
// the original.
std::vector<std::uint8_t> bytesOf(const std::string& path) {
  return art::readFileBytes(path).value_or(std::vector<std::uint8_t>{});
}

int lineCount(const std::string& s) {
  // Counts line ends, so a message counts as a line only when it finishes with a newline.
  return static_cast<int>(std::count(s.begin(), s.end(), '\n'));
}

TEST(HuxtoolRoundTrip, UnpackThenPackGivesBackEverySpriteSet) {
  ScratchDir dir;
  for (const Requirement& r : gameFiles()) {
    // Entries with minFrames 0 are pictures, which unpack does not take. The picture test below
    // makes the opposite choice.
    if (r.minFrames == 0) continue;
    // Each set gets a folder of its own, because pack takes a whole folder and would pick up
    // frames left by another set.
    std::string frames = dir / (std::string(r.name) + ".frames");
    Outcome up = huxtool({"unpack", (kDataDir / r.name).string(), frames});
    ASSERT_EQ(up.code, 0) << up.err;
    Outcome down = huxtool({"pack", frames, dir / r.name});
    ASSERT_EQ(down.code, 0) << down.err;
    // The bytes are compared, not just the pixels, so frame order, sizes and headers must come
    // back as well.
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
  // Writes the three palette bytes of each pixel and drops its number, so a reader has colours
  // alone to go by.
  for (std::uint8_t p : image.pixels) rgb.insert(rgb.end(), &palette[p * 3], &palette[p * 3 + 3]);
  png_image out;
  // libpng's simplified interface wants the structure cleared and its version set before use.
  std::memset(&out, 0, sizeof out);
  out.version = PNG_IMAGE_VERSION;
  out.width = static_cast<png_uint_32>(image.width);
  out.height = static_cast<png_uint_32>(image.height);
  out.format = PNG_FORMAT_RGB;
  // A row stride of 0 lets libpng work it out from the width, and the null pointer is the colour
  // map, which an RGB image does not have.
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
    // Compares colours and not numbers, because the palette may hold one colour under two numbers
    // and the mapping is free to pick either.
    ASSERT_TRUE(std::equal(&p[a * 3], &p[a * 3 + 3], &p[b * 3])) << "pixel " << i;
  }
}

TEST(HuxtoolPack, TrueColourFramesKeepTransparencyAndColours) {
  ScratchDir dir;
  art::Image f(3, 1);
  f.pixels = {0, 37, 200};
  // Alpha alone has to decide here: the 9, 9, 9 must be ignored and the pixel packed as 0. The two
  // pixels added below are opaque and must keep 37 and 200.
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
  // Comparing with a direct encoding of f covers the size, the transparent pixel and both colours
  // at once.
  EXPECT_EQ(bytesOf(dir / "x.hux"), art::encodeHux({f}));
}

TEST(HuxtoolCheck, TheBuiltDataIsInOrder) {
  Outcome o = huxtool({"check", kDataDir.string()});
  EXPECT_EQ(o.code, 0) << o.err;
  // Warnings leave the code at 0 but are written to err, so this line is what rules them out.
  EXPECT_EQ(o.err, "");
}

TEST(HuxtoolCheck, ReportsEveryProblemOnItsOwnLine) {
  ScratchDir dir;
  // Starts from a full copy of good data, so each problem reported can be traced to one of the
  // five changes below.
  for (const auto& e : fs::directory_iterator(kDataDir)) {
    fs::copy_file(e.path(), dir.path() / e.path().filename());
  }
  fs::remove(dir.path() / "mouse.hux");
  auto bomb = art::decodeHux(bytesOf((kDataDir / "huxb.hux").string()));
  // One frame fewer than the eight the game needs.
  bomb.value->resize(7);
  art::writeFileBytes(dir / "huxb.hux", art::encodeHux(*bomb.value));
  std::vector<std::uint8_t> wide = bytesOf((kDataDir / "rw1.kyn").string());
  // The word is stored low byte first: 0x80 + (0x02 << 8) is 640.
  wide[12] = 0x80;  // resolution word 640: the game would take it as the stride
  wide[13] = 0x02;
  art::writeFileBytes(dir / "rw1.kyn", wide);
  std::vector<std::uint8_t> recoloured = bytesOf((kDataDir / "exb.kyn").string());
  // The last byte of the file is the blue of colour 255. Flipping the bit worth 4 moves it by one
  // step after the game's division by four, so the change is not lost there.
  recoloured.back() ^= 0x04;
  art::writeFileBytes(dir / "exb.kyn", recoloured);
  std::vector<std::uint8_t> cut = bytesOf((kDataDir / "metro.hux").string());
  cut.resize(cut.size() / 2);
  art::writeFileBytes(dir / "metro.hux", cut);

  Outcome o = huxtool({"check", dir.path().string()});
  EXPECT_EQ(o.code, 1);
  // Five damaged files must give exactly five lines: none may hide another, and none may be
  // reported twice.
  EXPECT_EQ(lineCount(o.err), 5) << o.err;
  for (const char* expected :
       {"mouse.hux: is missing", "huxb.hux: has 7 frames",
        "rw1.kyn: has resolution words 640 x 200", "exb.kyn: has a palette other than rw0.kyn's",
        "metro.hux: frame 1: the file ends inside the frame"}) {
    // Searches the whole text, so the order in which check reports the files is left open.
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
  // The full eight-byte PNG signature with almost nothing after it. The file passes as a PNG and
  // must then be refused as damaged, unlike junk, which is turned away as not a PNG.
  art::writeFileBytes(dir / "junk.png", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0});
  fs::create_directories(dir / "frames");
  art::writeFileBytes(dir / "frames/frame01.png", {1, 2, 3});
  // writeIndexedPng returns its error text, so the empty string means that it worked. The picture
  // is sound and has just the wrong size for tokyn.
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
    // One line exactly: the command has to stop at the first fault and say nothing after it.
    EXPECT_EQ(lineCount(o.err), 1) << o.err;
    EXPECT_NE(o.err.find(c.says), std::string::npos) << o.err;
  }
}

TEST(HuxtoolErrors, ABadCommandLineGivesOneLineThenTheUsageAndCode64) {
  // In order: no command, a missing argument, an unknown command, an argument too many, an option
  // that unpack does not take, and an unknown option by itself.
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{},
                                             {"check"},
                                             {"paint", "x"},
                                             {"check", "a", "b"},
                                             {"unpack", "--nearest", "a", "b"},
                                             {"--colour"}}) {
    Outcome o = huxtool(args);
    // 64 is EX_USAGE of sysexits.h, which lets a script tell a mistyped command from a command
    // that failed with 1.
    EXPECT_EQ(o.code, 64) << (args.empty() ? "" : args[0]);
    EXPECT_EQ(o.out, "");
    // rfind with position 0 matches only at the start of the text, so this asks whether the
    // message begins with the prefix.
    EXPECT_EQ(o.err.rfind("huxtool: ", 0), 0u) << o.err;
    // Skips the first line, the complaint, so that the usage text must begin on the second.
    std::string rest = o.err.substr(o.err.find('\n') + 1);
    EXPECT_EQ(rest.rfind("usage: huxtool", 0), 0u) << o.err;
  }
  Outcome help = huxtool({"--help"});
  // Help that was asked for is no error: the code is 0 and the text goes to out, where the bad
  // command lines above leave nothing.
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.out.find("tosource"), std::string::npos) << help.out;
  Outcome version = huxtool({"--version"});
  EXPECT_EQ(version.code, 0);
  EXPECT_EQ(version.out.rfind("huxtool ", 0), 0u) << version.out;
}

// ImageMagick's convert, the way a modder's editor saves: it reorders and trims the palette.
void convert(const std::string& from, const std::string& options, const std::string& to) {
  // The options stand outside the quotes so that the shell splits them into words. A format prefix
  // such as PNG8: is passed in as part of `to`.
  std::string command = "convert '" + from + "' " + options + " '" + to + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// The four forms a paint program saves a PNG in, and what each is called in ImageMagick.
struct Form {
  const char* name;
  const char* options;  // before the output file
  const char* prefix;   // of the output file
};
// The grey form uses PNG colour type 4, grey with alpha. The rgb form has no alpha, so clear
// pixels are flattened onto black, the colour of number 0, and must still pack as 0.
const Form kForms[] = {
    {"palette", "", "PNG8:"},
    {"grey", "-colorspace Gray -define png:color-type=4", "PNG:"},
    {"rgb", "-background black -alpha remove", "PNG24:"},
    {"rgba", "", "PNG32:"},
};

// A sprite set of the hero's frames; for the grey form one drawn in the grey ramp only.
std::vector<art::Image> framesFor(const Form& form) {
  auto hero = art::decodeHux(bytesOf((kDataDir / "huxler3.hux").string()));
  std::vector<art::Image> frames(hero.value->begin(), hero.value->begin() + 3);
  // The name is a char pointer, and comparing it directly would compare addresses, so it is
  // wrapped in a string_view.
  if (std::string_view(form.name) == "grey") {
    for (art::Image& f : frames) {
      // The remainder moves a colour to the same shade of the first ramp, the greys: steel7, 215,
      // becomes 7. Saving in grey would otherwise lose the hue and the comparison could not hold.
      for (std::uint8_t& p : f.pixels) p = static_cast<std::uint8_t>(p % 16);
    }
  }
  return frames;
}

TEST(HuxtoolPack, PngsSavedByAnEditorInEveryFormPackToTheirColours) {
  for (const Form& form : kForms) {
    // Made inside the loop, so each form starts with an empty folder and no frames of the form
    // before.
    ScratchDir dir;
    std::vector<art::Image> frames = framesFor(form);
    art::writeFileBytes(dir / "set.hux", art::encodeHux(frames));
    ASSERT_EQ(huxtool({"unpack", dir / "set.hux", dir / "ours"}).code, 0);
    fs::create_directories(dir / "edited");
    for (std::size_t n = 1; n <= frames.size(); ++n) {
      // The single leading zero is enough for the three frames used here.
      std::string name = "frame0" + std::to_string(n) + ".png";
      convert(dir / ("ours/" + name), form.options, form.prefix + (dir / ("edited/" + name)));
    }
    Outcome o = huxtool({"pack", dir / "edited", dir / "edited.hux"});
    ASSERT_EQ(o.code, 0) << form.name << ": " << o.err;
    // The numbers an editor writes differ from the game's, so equal bytes show that pack went by
    // colour.
    EXPECT_EQ(bytesOf(dir / "edited.hux"), art::encodeHux(frames)) << form.name;
  }
}

TEST(HuxtoolToKyn, PngsSavedByAnEditorInEveryFormGiveBackThePicture) {
  auto room = art::decodePcx(bytesOf((kDataDir / "rw4.kyn").string()));
  for (const Form& form : kForms) {
    ScratchDir dir;
    art::Image picture = room.value->image;
    if (std::string_view(form.name) == "grey") {
      // As in framesFor, brings the picture into the grey ramp so that saving it in grey loses
      // nothing.
      for (std::uint8_t& p : picture.pixels) p = static_cast<std::uint8_t>(p % 16);
    }
    // Encoded again because the grey form has changed the pixels. The file also carries the game's
    // palette, which topng then shows them in.
    art::writeFileBytes(dir / "in.kyn", art::encodePcx(picture, art::gamePalette()));
    ASSERT_EQ(huxtool({"topng", dir / "in.kyn", dir / "ours.png"}).code, 0);
    convert(dir / "ours.png", form.options, form.prefix + (dir / "edited.png"));
    Outcome o = huxtool({"tokyn", dir / "edited.png", dir / "out.kyn"});
    ASSERT_EQ(o.code, 0) << form.name << ": " << o.err;
    auto back = art::decodePcx(bytesOf(dir / "out.kyn"));
    ASSERT_TRUE(back) << back.error;
    EXPECT_TRUE(back.value->image == picture) << form.name;
  }
}

TEST(HuxtoolPack, AColourOutsideThePaletteIsNamedOrWithNearestMappedAndCounted) {
  ScratchDir dir;
  art::Image f(4, 2, 0);
  f.set(1, 0, *art::colourByName("steel7"));
  // Two colours the palette does have, at places the painting below leaves alone, to show that an
  // odd pixel elsewhere does not disturb them.
  f.set(2, 1, *art::colourByName("red8"));
  art::writeFileBytes(dir / "set.hux", art::encodeHux({f}));
  ASSERT_EQ(huxtool({"unpack", dir / "set.hux", dir / "ours"}).code, 0);
  // Two pixels painted in a colour the palette lacks.
  fs::create_directories(dir / "edited");
  convert(dir / "ours/frame01.png", "-fill '#FF00FE' -draw 'point 3,1' -draw 'point 0,0'",
          "PNG32:" + (dir / "edited/frame01.png"));
  Outcome failed = huxtool({"pack", dir / "edited", dir / "x.hux"});
  EXPECT_EQ(failed.code, 1);
  EXPECT_EQ(lineCount(failed.err), 1) << failed.err;
  // The pixel at (3, 1) was painted first, but the message must name (0, 0), the first one in
  // reading order.
  EXPECT_NE(failed.err.find("edited/frame01.png: pixel (0, 0) is #FF00FE"), std::string::npos)
      << failed.err;
  Outcome mapped = huxtool({"pack", "--nearest", dir / "edited", dir / "x.hux"});
  ASSERT_EQ(mapped.code, 0) << mapped.err;
  // The two painted pixels and no more: steel7, red8 and the clear pixels are found in the palette
  // as they are.
  EXPECT_NE(mapped.out.find("frame01.png: 2 pixels not in the game's palette"), std::string::npos)
      << mapped.out;
  auto packed = art::decodeHux(bytesOf(dir / "x.hux"));
  const art::Image& p = packed.value->front();
  EXPECT_EQ(p.at(1, 0), f.at(1, 0));
  EXPECT_EQ(p.at(2, 1), f.at(2, 1));
  // The nearest colour of an opaque pixel is never the transparent one.
  EXPECT_NE(p.at(0, 0), 0);
  EXPECT_NE(p.at(3, 1), 0);
  Outcome toKyn = huxtool({"tokyn", dir / "edited/frame01.png", dir / "x.kyn"});
  EXPECT_EQ(toKyn.code, 1);
}

TEST(HuxtoolCheck, ASetPackedByAnEditorsPaletteNumbersIsReportedOnOneLine) {
  ScratchDir dir;
  for (const auto& e : fs::directory_iterator(kDataDir)) {
    fs::copy_file(e.path(), dir.path() / e.path().filename());
  }
  ASSERT_EQ(huxtool({"unpack", (kDataDir / "huxler3.hux").string(), dir / "hero"}).code, 0);
  // What pack did before it matched by colour: the numbers of the editor's own palette.
  std::vector<art::Image> scrambled;
  for (int n = 1; n <= 8; ++n) {
    std::string name = "/frame0" + std::to_string(n) + ".png";
    convert(dir / ("hero" + name), "",
            "PNG8:" + (dir / "hero") + "/edited" + std::to_string(n) + ".png");
    auto png = readPng(dir / "hero" + "/edited" + std::to_string(n) + ".png");
    // Indices are there to copy only when the PNG is stored with a palette, so a true-colour file
    // has to stop the test.
    ASSERT_TRUE(png && png.value->indexed);
    art::Image f(png.value->width, png.value->height);
    // Takes the editor's numbers as they are, without looking up their colours. The frames stay
    // well formed and keep their size, but show the wrong colours in the game's palette.
    f.pixels = png.value->indices;
    scrambled.push_back(f);
  }
  art::writeFileBytes(dir / "huxler3.hux", art::encodeHux(scrambled));
  Outcome o = huxtool({"check", dir.path().string()});
  // The set can still be loaded, so check warns about it and does not fail. The code stays 0 and
  // the text is what tells the user.
  EXPECT_EQ(o.code, 0);
  EXPECT_EQ(lineCount(o.err), 1) << o.err;
  EXPECT_NE(o.err.find("huxler3.hux: warning:"), std::string::npos) << o.err;
  EXPECT_NE(o.err.find("scrambled"), std::string::npos) << o.err;
  EXPECT_NE(o.out.find("1 with a warning"), std::string::npos) << o.out;
}

TEST(HuxtoolToSource, PaintedFramesReturnToASourceThatBuildsThemAgain) {
  ScratchDir dir;
  for (const Requirement& r : gameFiles()) {
    if (r.minFrames == 0) continue;
    std::string frames = dir / (std::string(r.name) + ".frames");
    ASSERT_EQ(huxtool({"unpack", (kDataDir / r.name).string(), frames}).code, 0);
    Outcome o = huxtool({"tosource", frames, dir / (std::string(r.name) + ".txt")});
    ASSERT_EQ(o.code, 0) << o.err;
    auto text = art::readFileBytes(dir / (std::string(r.name) + ".txt"));
    // Parses the written source with the art builder's own parser, so a source that looks right
    // but could not be built fails here.
    auto parsed = art::parseSpriteSource(std::string(text->begin(), text->end()));
    ASSERT_TRUE(parsed) << r.name << ": " << parsed.error;
    // Encoding the parsed frames closes the circle: set to PNGs, PNGs to source text, and text
    // back to the same bytes.
    EXPECT_EQ(art::encodeHux(parsed.value->frames), bytesOf((kDataDir / r.name).string()))
        << r.name;
  }
}

TEST(HuxtoolSheet, ShowsEveryPictureAndFrame) {
  ScratchDir dir;
  Outcome o = huxtool({"sheet", kDataDir.string(), dir / "sheet.png"});
  ASSERT_EQ(o.code, 0) << o.err;
  auto png = readPng(dir / "sheet.png");
  ASSERT_TRUE(png) << png.error;
  // A lower bound of 960 x 1000, the room for three pictures across and five down at full size,
  // which leaves the exact layout open.
  EXPECT_GE(png.value->width, 3 * 320);
  EXPECT_GE(png.value->height, 5 * 200);
}

// The tests above call run() directly. This one starts the program, to show that the code run()
// returns becomes the exit code of the process.
TEST(HuxtoolProgram, ExitCodesReachTheShell) {
  ScratchDir dir;
  std::string tool = HUX_TEST_HUXTOOL;
  EXPECT_EQ(std::system((tool + " check " + kDataDir.string() + " >/dev/null").c_str()), 0);
  int status = std::system((tool + " check " + dir.path().string() + " 2>/dev/null").c_str());
  // std::system returns a wait status and not the exit code, so the code has to be taken out with
  // WEXITSTATUS, which has a meaning only after WIFEXITED. The zero above needs no unpacking,
  // since a status of 0 is a normal exit with code 0.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
}

}  // namespace
}  // namespace hux::tool
