// Picture files: the run-length decoder into the drawing target and the palette reader.

#include "images/picture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/display/display_fixture.h"
#include "tests/images/image_files.h"

namespace hux {
namespace {

using test::Bytes;
using test::concat;
using test::encode;
using test::exitCodeOf;
using test::GuardedTarget;
using test::Machine;
using test::picture;
using test::PictureHeader;

// A fill value that marks target pixels the decoder left alone. The shorter images from scenery
// end before its sequence reaches 0xB0, so in them a background pixel means nothing was written
// there.
constexpr std::uint8_t kBackground = 0xB0;

// Display takes the runtime and Pictures takes both, so the members must stay in this order: C++
// builds them in the order of declaration.
struct PictureFiles : ::testing::Test {
  Machine m;
  Display display{m.runtime};
  Pictures pictures{m.runtime, display};

  // Decodes `file` into a fresh guarded target of width x height and returns its pixels.
  Bytes decode(const Bytes& file, std::uint16_t width, std::uint16_t height) {
    // Each call writes under the same name, so a test can decode several files in a row, each
    // replacing the one before.
    m.write("pic.kyn", file);
    GuardedTarget target(width, height, kBackground);
    // The target has to be selected first: drawPicture takes only a file name and draws wherever
    // the display points.
    target.select(display);
    pictures.drawPicture("pic.kyn");
    // Both checks run on every decode, so a test that drops the returned pixels still catches
    // writes outside the target and a file left open.
    EXPECT_TRUE(target.guardsIntact());
    EXPECT_EQ(m.pc.files().openCount(), 0);
    return target.pixels();
  }
};

// Pixels that make runs of every length, some crossing line ends, with values of 0xC0 and up.
Bytes scenery(std::size_t count) {
  Bytes pixels;
  std::uint8_t value = 0;
  while (pixels.size() < count) {
    // The length follows the last decimal digit of the value, 1 + 7 * (value % 10), so it lies
    // between 1 and 64. Value 0 gives 1 pixel, 37 gives 50 and 74 gives 29. A 64 is one more than
    // encode puts in a single code, so that run is split.
    std::size_t run = 1 + (value * 7) % 70;
    for (std::size_t i = 0; i < run && pixels.size() < count; ++i) pixels.push_back(value);
    // The cast wraps at 256, and since 37 is odd all 256 values come up before one repeats. The
    // seventh run is 222, the first value that needs a count byte even when single; it starts at
    // pixel 181, so an image of 200 pixels includes it.
    value = static_cast<std::uint8_t>(value + 37);
  }
  return pixels;
}

TEST_F(PictureFiles, RunsCutAtLineEndsOrCarriedOverDecodeAlike) {
  const PictureHeader h{.stride = 20, .lines = 10, .planes = 1, .bytesPerLine = 20};
  const Bytes image = scenery(200);
  // Cut at 20, the 50-pixel run of value 37 that starts at pixel 1 becomes codes of 19, 20 and 11.
  // The next check encodes it as one code that spans three lines, and the decoder must carry the
  // remainder over each line end.
  EXPECT_EQ(decode(picture(h, encode(image, 20)), 20, 10), image);
  EXPECT_EQ(decode(picture(h, encode(image, 0)), 20, 10), image);
}

TEST_F(PictureFiles, ACountByteAtTheEndOfABlockStartsTheNextBlock) {
  // 9,999 single pixels put the count byte of a run of 5 at the last place of the first block.
  Bytes image;
  // Both values lie below 0xC0, so each pixel is one byte of data and the position in the image
  // equals the position in the data. That puts the 0xC5 below at index 9,999.
  for (int i = 0; i < 9'999; ++i)
    image.push_back(static_cast<std::uint8_t>(i % 2 == 0 ? 0x11 : 0x22));
  Bytes data = image;
  data.push_back(0xC5);
  data.push_back(0x77);
  image.insert(image.end(), 5, 0x77);
  // The pixels fill the picture up to its 12,800: 10,004 are placed already, so 2,796 follow. They
  // show that decoding is still in step after the block boundary.
  Bytes rest = scenery(320 * 40 - image.size());
  data = concat({data, encode(rest, 0)});
  image = concat({image, rest});
  const PictureHeader h{.stride = 320, .lines = 40, .planes = 1, .bytesPerLine = 320};
  EXPECT_EQ(decode(picture(h, data), 320, 40), image);
}

TEST_F(PictureFiles, RunOfZeroAndRunOf63) {
  const PictureHeader h{.stride = 70, .lines = 2, .planes = 1, .bytesPerLine = 70};
  // 0xC0 is a count of 0, so its value 0x55 must be consumed and not drawn. 0xFF is the longest
  // run, 63 pixels of 0x33. 0xC1 0xC7 is a single pixel too high to stand alone, and 0x01 stands
  // for itself. Together they draw 65 of the 140 pixels.
  Bytes data = {0xC0, 0x55, 0xFF, 0x33, 0xC1, 0xC7, 0x01};
  Bytes image(63, 0x33);
  image.push_back(0xC7);
  image.push_back(0x01);
  Bytes expected = image;
  expected.resize(140, kBackground);
  EXPECT_EQ(decode(picture(h, data), 70, 2), expected);
}

TEST_F(PictureFiles, DataThatEndsEarlyLeavesTheRestAsItWas) {
  const PictureHeader h{.stride = 10, .lines = 4, .planes = 1, .bytesPerLine = 10};
  const Bytes image = scenery(25);
  // The 25 pixels fill two lines and half of the third; the other 15 places must keep the
  // background.
  Bytes expected = image;
  expected.resize(40, kBackground);
  EXPECT_EQ(decode(picture(h, encode(image, 10)), 10, 4), expected);
}

TEST_F(PictureFiles, AFileEndingInACountByteEndsTheDecoding) {
  const PictureHeader h{.stride = 10, .lines = 2, .planes = 1, .bytesPerLine = 10};
  // The last byte, 0xC4, announces four pixels but no value follows, so the run must draw nothing
  // at all.
  Bytes expected = {1, 2, 3};
  expected.resize(20, kBackground);
  EXPECT_EQ(decode(picture(h, {1, 2, 3, 0xC4}), 10, 2), expected);
}

TEST_F(PictureFiles, DecodingStopsAtTheLastLineAndNeverReadsThePaletteTail) {
  const PictureHeader h{.stride = 8, .lines = 3, .planes = 1, .bytesPerLine = 8};
  const Bytes image = scenery(24);
  // A tail full of count bytes would fill the rows below if it were decoded.
  Bytes expected = image;
  // The target has six rows for a picture of three lines, which leaves room for surplus pixels to
  // show up inside the target and not just in its guards.
  expected.resize(8 * 6, kBackground);
  EXPECT_EQ(
      decode(concat({picture(h, encode(image, 0)), test::paletteTail(Bytes(768, 0xFF))}), 8, 6),
      expected);
}

TEST_F(PictureFiles, EveryPlaneOfALineGoesOverTheSameRow) {
  const PictureHeader h{.stride = 4, .lines = 2, .planes = 2, .bytesPerLine = 3};
  // Line 1: plane 1 then plane 2; line 2 likewise. A run carries from plane to plane.
  Bytes data = {1, 2, 3, 4, 0xC3, 5, 0xC2, 6, 7, 8, 9};
  Bytes expected = {4, 5, 5, kBackground, 7, 8, 9, kBackground};
  EXPECT_EQ(decode(picture(h, data), 4, 2), expected);
}

TEST_F(PictureFiles, WithNoPlanesEveryLineGoesOverTheFirstRowUntilTheFileEnds) {
  const PictureHeader h{.stride = 4, .lines = 3, .planes = 0, .bytesPerLine = 3};
  // Four plane lines, one more than the line count: the last, cut short by the file's end, lies
  // on top of the third.
  Bytes data = {1, 2, 3, 4, 5, 6, 0xC4, 7, 8};
  // The groups are 1 2 3, 4 5 6, 7 7 7 and then 7 8, where the file ends. The last group replaces
  // two pixels, so the third pixel is still the 7 of the group before.
  Bytes expected = {7, 8, 7, kBackground};
  expected.resize(4 * 3, kBackground);
  EXPECT_EQ(decode(picture(h, data), 4, 3), expected);
}

TEST_F(PictureFiles, TheStrideComesFromTheHeader) {
  const PictureHeader h{.stride = 640, .lines = 100, .planes = 1, .bytesPerLine = 320};
  const Bytes image = scenery(320 * 100);
  Bytes decoded = decode(picture(h, encode(image, 320)), 320, 200);
  for (int row = 0; row < 200; ++row) {
    for (int x = 0; x < 320; ++x) {
      std::uint8_t expected =
          row % 2 == 0 ? image[static_cast<std::size_t>(row / 2 * 320 + x)] : kBackground;
      ASSERT_EQ(decoded[static_cast<std::size_t>(row * 320 + x)], expected) << x << ", " << row;
    }
  }
}

TEST_F(PictureFiles, HeadersReachingBeyondTheTargetAreCutAtItsEnd) {
  struct Case {
    const char* what;
    PictureHeader header;
  };
  // Entries 0 and 2 are used again by index after the loop, so new cases belong at the end.
  const std::vector<Case> cases = {
      {"one line too many", {.stride = 12, .lines = 9, .planes = 1, .bytesPerLine = 12}},
      {"lines longer than the stride", {.stride = 12, .lines = 8, .planes = 1, .bytesPerLine = 30}},
      {"a stride of 0", {.stride = 0, .lines = 8, .planes = 1, .bytesPerLine = 12}},
      {"a huge picture", {.stride = 65535, .lines = 65535, .planes = 255, .bytesPerLine = 65535}},
      {"more lines than the data", {.stride = 12, .lines = 65535, .planes = 1, .bytesPerLine = 12}},
      {"no planes, lines longer than the target",
       {.stride = 12, .lines = 8, .planes = 0, .bytesPerLine = 200}},
  };
  const Bytes image = scenery(2000);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The pixels are dropped on purpose: for these headers the guard and open-file checks inside
    // decode are the test.
    decode(picture(c.header, encode(image, 0)), 12, 8);
  }
  // Of 9 lines on 8 rows the first 8 are drawn and the 9th is dropped.
  EXPECT_EQ(decode(picture(cases[0].header, encode(image, 0)), 12, 8),
            Bytes(image.begin(), image.begin() + 96));
  // With a stride of 0 every line lands on the first row, the last one on top.
  Bytes lastOnTop(image.begin() + 84, image.begin() + 96);
  lastOnTop.resize(96, kBackground);
  EXPECT_EQ(decode(picture(cases[2].header, encode(image, 0)), 12, 8), lastOnTop);
}

TEST_F(PictureFiles, HeadersWithoutPixelsDrawNothing) {
  // With a 0 here, picture wraps the matching size-minus-one field in header bytes 8 to 11 to
  // 0xFFFF. A decoder that took its size from those bytes would draw, and the test would fail.
  const std::vector<PictureHeader> headers = {
      {.stride = 12, .lines = 0, .planes = 1, .bytesPerLine = 12},
      {.stride = 12, .lines = 8, .planes = 1, .bytesPerLine = 0},
  };
  for (const PictureHeader& h : headers) {
    EXPECT_EQ(decode(picture(h, encode(scenery(200), 0)), 12, 8), Bytes(96, kBackground));
  }
}

TEST_F(PictureFiles, AMissingFileDrawsNothingAndKeepsNoMemory) {
  std::int32_t free = m.runtime.largestFreeBlock();
  GuardedTarget target(10, 10, kBackground);
  target.select(display);
  pictures.drawPicture("nothere.kyn");
  EXPECT_EQ(target.pixels(), Bytes(100, kBackground));
  EXPECT_EQ(m.runtime.largestFreeBlock(), free);
  // A missing picture is passed over without a message, unlike a missing sprite set, which ends
  // the program with a line.
  EXPECT_TRUE(m.host.lines().empty());
}

TEST_F(PictureFiles, TheReadBufferIsReservedWithoutTheMemoryCheck) {
  // The fixture's machine is left aside because the heap must be too small for the read buffer.
  // The file has to exist, so that the call gets as far as reserving that buffer.
  Machine machine(test::withHeap(8'000));
  Display d(machine.runtime);
  Pictures p(machine.runtime, d);
  machine.write("pic.kyn", picture({}, {1, 2, 3}));
  EXPECT_EQ(exitCodeOf([&] { p.drawPicture("pic.kyn"); }), Runtime::kHeapOverflowCode);
  for (const auto& line : machine.host.lines())
    EXPECT_EQ(line.text.find("Not enough memory"), std::string::npos);
}

TEST_F(PictureFiles, APictureBeforeTheTableIsSetUpLandsOnTheScreen) {
  const Bytes image = scenery(320 * 200);
  m.write("pic.kyn", picture({}, encode(image, 320)));
  // No target is selected here, so the picture must arrive in the VGA segment itself.
  pictures.drawPicture("pic.kyn");
  const std::uint8_t* screen = m.pc.segment(Pc::kVgaSegment);
  EXPECT_EQ(Bytes(screen, screen + Pc::kFrameBytes), image);
}

TEST_F(PictureFiles, EveryPrefixOfAFileDecodesAsFarAsItGoes) {
  const PictureHeader h{.stride = 9, .lines = 5, .planes = 1, .bytesPerLine = 9};
  const Bytes image = scenery(45);
  Bytes palette(768);
  for (std::size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<std::uint8_t>(i);
  const Bytes file = concat({picture(h, encode(image, 0)), test::paletteTail(palette)});
  for (std::size_t length = 0; length <= file.size(); ++length) {
    Bytes decoded =
        decode(Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(length)), 9, 6);
    // What is drawn is the picture's start; the rest of the target is as it was.
    std::size_t drawn = 0;
    while (drawn < image.size() && decoded[drawn] == image[drawn]) ++drawn;
    // The count above stops at the first pixel that differs from the image. A wrong pixel
    // therefore falls into this range and fails as not being background.
    for (std::size_t i = drawn; i < decoded.size(); ++i) {
      ASSERT_EQ(decoded[i], kBackground) << length << " bytes, pixel " << i;
    }
    // readPalette divides the bytes in place, so they are refilled for each length; otherwise one
    // round's result would leak into the next.
    display.masterPalette.fill(40);
    pictures.readPalette("pic.kyn");
    // A palette needs 769 bytes of file, the marker's place included; below that the 40 is only
    // divided, giving 10. From there on the first entry is whatever byte lies 768 before the end.
    // One byte short of the full file that is the marker 12, giving 3.
    std::uint8_t expected0 = length >= 769 ? file[length - 768] >> 2 : 40 >> 2;
    EXPECT_EQ(display.masterPalette[0], expected0) << length;
  }
}

TEST_F(PictureFiles, ThePaletteComesFromTheLast768BytesDividedBy4) {
  Bytes palette(768, 8);
  palette[0] = 255;
  palette[1] = 4;
  palette[2] = 3;
  palette[767] = 252;
  m.write("pal.kyn", concat({picture({}, encode(scenery(500), 0)), test::paletteTail(palette)}));
  pictures.readPalette("pal.kyn");
  // Division by 4 rounds down, so 255 and 252 both become 63, the highest level of a VGA colour
  // register, and 3 becomes 0.
  EXPECT_EQ(display.masterPalette[0], 63);
  EXPECT_EQ(display.masterPalette[1], 1);
  EXPECT_EQ(display.masterPalette[2], 0);
  EXPECT_EQ(display.masterPalette[3], 2);
  EXPECT_EQ(display.masterPalette[767], 63);
}

TEST_F(PictureFiles, APaletteThatCannotBeReadLeavesTheBytesDividedAgain) {
  // At 768 bytes the file is one short of what a palette needs. Had its 0xFF bytes been taken, the
  // entries would be 63 and not 40 / 4 = 10.
  m.write("short.kyn", Bytes(768, 0xFF));
  for (const char* name : {"short.kyn", "missing.kyn"}) {
    display.masterPalette.fill(40);
    pictures.readPalette(name);
    EXPECT_EQ(display.masterPalette, [] {
      Palette p;
      p.fill(10);
      return p;
    }()) << name;
  }
}

}  // namespace
}  // namespace hux
