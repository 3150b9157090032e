/*
 * Checks the encoders and decoders of the two data formats and the palette they share, wholly in
 * memory. For pictures and sprite sets alike, an image is encoded, decoded again and compared, and
 * then a good encoding is damaged in one way at a time and must be refused. A decoder's result
 * tests false on failure and then carries a message, which the damage tests require to be there.
 * The palette tests cover the rules the formats lean on: intensities that survive division by
 * four, and colour 0 kept apart.
 */
#include "tools/artbuild/formats.h"

#include <gtest/gtest.h>

#include "tools/artbuild/palette.h"

namespace hux::art {
namespace {

// The top 50 rows are one colour, and the next 50 change at each pixel. Below that the values run
// from 0xC0 to 0xC4 in bands 70 pixels wide, the last 40. A PCX byte with its top two bits set is
// a count, so such values need a count even when single, and a band of 70 has to be split as 63
// and 7.
Image patterned() {
  Image im(kScreenWidth, kScreenHeight);
  for (int y = 0; y < im.height; ++y) {
    for (int x = 0; x < im.width; ++x) {
      // Long runs, runs over 63, single pixels and values that can only be stored as runs.
      std::uint8_t v = y < 50    ? 7
                       : y < 100 ? static_cast<std::uint8_t>((x * 7 + y) & 0xFF)
                                 : static_cast<std::uint8_t>(0xC0 + (x / 70) % 64);
      im.set(x, y, v);
    }
  }
  return im;
}

TEST(Pcx, EncodedPictureDecodesToTheSameImageAndPalette) {
  Image im = patterned();
  std::vector<std::uint8_t> bytes = encodePcx(im, gamePalette());
  Result<Picture> back = decodePcx(bytes);
  ASSERT_TRUE(back) << back.error;
  EXPECT_EQ(back.value->image, im);
  EXPECT_EQ(back.value->palette, gamePalette());
  // The header fields the game follows, and the tail it reads its palette from.
  EXPECT_EQ(bytes[12] | (bytes[13] << 8), 320);
  // Header words are stored low byte first: 200 is 0xC8 then 0, and 320 is 0x40 then 1.
  EXPECT_EQ(bytes[14] | (bytes[15] << 8), 200);
  EXPECT_EQ(bytes[65], 1);
  EXPECT_EQ(bytes[66] | (bytes[67] << 8), 320);
  // The marker is the first byte of the tail, so it is found by counting back from the end of the
  // file, whatever the length of the pixel data.
  EXPECT_EQ(bytes[bytes.size() - kPaletteTailBytes], kPaletteMarker);
}

TEST(Pcx, RunsNeverCrossALineEnd) {
  Image im(kScreenWidth, kScreenHeight, 5);
  std::vector<std::uint8_t> bytes = encodePcx(im, gamePalette());
  // 320 = 5 runs of 63 and one of 5, each a count byte and a value.
  EXPECT_EQ(bytes.size(), kPcxHeaderBytes + 200 * 12 + kPaletteTailBytes);
}

TEST(Pcx, DamagedFilesAreRefusedWithAReason) {
  std::vector<std::uint8_t> good = encodePcx(patterned(), gamePalette());
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
  };
  std::vector<std::uint8_t> noMarker = good;
  noMarker[good.size() - kPaletteTailBytes] = 0;
  std::vector<std::uint8_t> shortData(good.begin(), good.begin() + 2000);
  // The tail goes back on so that the palette is found and the missing pixel data is the fault
  // left to report.
  shortData.insert(shortData.end(), good.end() - kPaletteTailBytes, good.end());
  std::vector<std::uint8_t> notPcx = good;
  notPcx[0] = 'P';
  std::vector<std::uint8_t> wideLine = good;
  wideLine[66] = 10;  // fewer bytes a line than the window is wide
  wideLine[67] = 0;
  std::vector<std::uint8_t> countAtEnd(good.begin(), good.begin() + kPcxHeaderBytes);
  // 0xC5 announces a run of 5, but the pixel data ends before the value to repeat.
  countAtEnd.push_back(0xC5);
  countAtEnd.insert(countAtEnd.end(), good.end() - kPaletteTailBytes, good.end());
  const Case cases[] = {
      {"empty", {}},
      {"header only", std::vector<std::uint8_t>(good.begin(), good.begin() + 128)},
      {"no palette marker", noMarker},
      {"data ends early", shortData},
      {"not a PCX", notPcx},
      {"short lines", wideLine},
      {"count byte without value", countAtEnd},
  };
  for (const Case& c : cases) {
    Result<Picture> r = decodePcx(c.bytes);
    EXPECT_FALSE(r) << c.what;
    EXPECT_FALSE(r.error.empty()) << c.what;
  }
}

TEST(Hux, FramesRoundTripInOrder) {
  std::vector<Image> frames = {Image(3, 2, 9), Image(1, 1, 0), Image(20, 40, 200)};
  // A different pixel in the last corner of a frame that is wider than high shows up swapped sides
  // or rows.
  frames[0].set(2, 1, 4);
  std::vector<std::uint8_t> bytes = encodeHux(frames);
  // Each frame has 6 bytes before its pixels, two of size word and four that the size counts.
  // Three frames give 18, and the pixels add 3 x 2, 1 and 20 x 40, making 825.
  EXPECT_EQ(bytes.size(), 3 * 6 + 6 + 1 + 800u);
  EXPECT_EQ(bytes[0] | (bytes[1] << 8), 10);  // 4 + 3 x 2
  Result<std::vector<Image>> back = decodeHux(bytes);
  ASSERT_TRUE(back) << back.error;
  EXPECT_EQ(*back.value, frames);
}

TEST(Hux, DamagedSetsAreRefusedWithAReason) {
  std::vector<std::uint8_t> one = encodeHux({Image(2, 2, 1)});
  std::vector<std::uint8_t> wrongSize = one;
  // The right size for a 2 x 2 frame is 4 + 4 = 8.
  wrongSize[0] = 7;
  std::vector<std::uint8_t> cut(one.begin(), one.end() - 1);
  std::vector<std::uint8_t> stray = one;
  stray.push_back(0);
  std::vector<std::uint8_t> tiny = {2, 0, 1, 0};
  // Each of these frames is well formed by itself, so their number is the reason to refuse the
  // set.
  std::vector<std::uint8_t> seventeen = encodeHux(std::vector<Image>(17, Image(1, 1, 1)));
  const std::pair<const char*, std::vector<std::uint8_t>> cases[] = {
      {"size not 4 + w x h", wrongSize}, {"ends inside a frame", cut},
      {"stray last byte", stray},        {"size below 4", tiny},
      {"17 frames", seventeen},
  };
  for (const auto& [what, bytes] : cases) {
    Result<std::vector<Image>> r = decodeHux(bytes);
    EXPECT_FALSE(r) << what;
    EXPECT_FALSE(r.error.empty()) << what;
  }
  EXPECT_TRUE(decodeHux({}));  // an empty set is well formed, though the game draws nothing
}

TEST(Palette, EveryIntensityKeepsItsValueThroughTheDivisionByFour) {
  // A multiple of four comes back whole from the game's smaller range: 220 / 4 is 55, and 55 x 4
  // is 220 again.
  for (std::uint8_t v : gamePalette()) EXPECT_EQ(v % 4, 0);
  EXPECT_EQ(gamePalette()[0] + gamePalette()[1] + gamePalette()[2], 0);
}

TEST(Palette, NamesAndNearestColours) {
  EXPECT_EQ(colourByName("black"), 0);
  EXPECT_EQ(colourByName("grey15"), 15);
  // A name is a ramp and a shade from 0 to 15. Steel is ramp 13, so steel7 is colour 215.
  EXPECT_EQ(colourByName("steel7"), 13 * 16 + 7);
  EXPECT_EQ(colourByName("200"), 200);
  for (const char* bad : {"steel16", "steel", "plum3", "256", "-1", ""}) {
    EXPECT_FALSE(colourByName(bad)) << bad;
  }
  const Rgb& p = gamePalette();
  for (int i : {1, 37, 130, 255}) {
    EXPECT_EQ(nearestColour(p, p[i * 3], p[i * 3 + 1], p[i * 3 + 2], true), i);
  }
  EXPECT_EQ(nearestColour(p, 0, 0, 0, false), 0);
  // The last argument shuts out colour 0. Black asked for that way must get some other number,
  // since 0 would turn an opaque pixel transparent.
  EXPECT_NE(nearestColour(p, 0, 0, 0, true), 0);
}

}  // namespace
}  // namespace hux::art
