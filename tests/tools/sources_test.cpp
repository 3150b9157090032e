/*
 * The tests run short scripts through parseSpriteSource and drawCommands and compare the resulting
 * pixels with palette colours looked up by name. Good scripts pin down how frames are placed,
 * derived and drawn. Bad ones are checked only for the line named in the error text, so the rest
 * of a message can be reworded freely.
 */
#include <gtest/gtest.h>

#include "tools/artbuild/palette.h"
#include "tools/artbuild/picture_script.h"
#include "tools/artbuild/sprite_source.h"

namespace hux::art {
namespace {

TEST(SpriteSource, GridsStandOnTheFrameBottomAndDerivedFramesFollow) {
  Result<SpriteSource> s = parseSpriteSource(
      "# two keys\n"
      "key K grey1\n"
      "key r red8\n"
      "frame 1 3x4\n"
      "Kr\n"
      "rrK\n"
      "frame 2 3x3 top\n"
      "K\n"
      "frame 3 mirror 1\n"
      "frame 4 copy 1 r=K\n");
  ASSERT_TRUE(s) << s.error;
  const auto& f = s.value->frames;
  ASSERT_EQ(f.size(), 4u);
  std::uint8_t k = *colourByName("grey1"), r = *colourByName("red8");
  // Frame 1 has four rows but two are given, so the first two stay 0. The short row "Kr" is filled
  // up with 0 on its right.
  EXPECT_EQ(f[0].pixels, (std::vector<std::uint8_t>{0, 0, 0, 0, 0, 0, k, r, 0, r, r, k}));
  EXPECT_EQ(f[1].pixels, (std::vector<std::uint8_t>{k, 0, 0, 0, 0, 0, 0, 0, 0}));
  // The mirror reverses each row of frame 1, padding included: k r 0 becomes 0 r k.
  EXPECT_EQ(f[2].pixels, (std::vector<std::uint8_t>{0, 0, 0, 0, 0, 0, 0, r, k, k, r, r}));
  EXPECT_EQ(f[3].pixels, (std::vector<std::uint8_t>{0, 0, 0, 0, 0, 0, k, k, 0, k, k, k}));
}

TEST(SpriteSource, DrawnFramesUseThePictureCommands) {
  Result<SpriteSource> s = parseSpriteSource("frame 1 5x5 draw\nrect 2 2 1 1 red8\nedge grey1\n");
  ASSERT_TRUE(s) << s.error;
  const Image& f = s.value->frames[0];
  EXPECT_EQ(f.at(2, 2), *colourByName("red8"));
  // Above the single red pixel, (2, 1) shares a side with it and is outlined, while (1, 1) touches
  // it only at a corner.
  EXPECT_EQ(f.at(2, 1), 1);
  EXPECT_EQ(f.at(1, 1), 0);
}

TEST(SpriteSource, MistakesNameTheirLine) {
  const std::pair<const char*, const char*> cases[] = {
      {"frame 2 3x3\n", "line 1"},
      {"key K nocolour\n", "line 1"},
      {"frame 1 3x3\nKKKK\n", "line 2"},
      {"frame 1 3x3\nZ\n", "line 2"},
      {"frame 1 3x1\n.\n.\n", "line 3"},
      {"frame 1 3x3\n.\nframe 2 mirror 5\n", "line 3"},
      {"frame 1 0x3\n", "line 1"},
      {"frame 1 4x4 draw\nblob 1 2\n", "line 2"},
      {"", "no frames"},
  };
  // The empty script has no line to blame, so its message is matched by what is wanting instead.
  for (const auto& [text, where] : cases) {
    Result<SpriteSource> s = parseSpriteSource(text);
    EXPECT_FALSE(s) << text;
    EXPECT_NE(s.error.find(where), std::string::npos) << text << " -> " << s.error;
  }
}

TEST(PictureCommands, DrawAndReportMistakesByLine) {
  Image im(kScreenWidth, kScreenHeight);
  // The three copies start at x 0, 10 and 20, so (20, 1) lies in the last one and (30, 1), where a
  // fourth would begin, keeps the fill.
  EXPECT_EQ(drawCommands(im, "fill sky3\nrepeat 3 10 0 rect 0 0 2 2 red8\n", "t", 1, {}), "");
  EXPECT_EQ(im.at(20, 1), *colourByName("red8"));
  EXPECT_EQ(im.at(30, 1), *colourByName("sky3"));
  const std::pair<const char*, const char*> cases[] = {
      {"rect 1 2 3\n", "t line 1"},
      {"fill\nrect a 2 3 4 red1\n", "t line 1"},
      {"fill red1\nrect a 2 3 4 red1\n", "t line 2"},
      {"text 1 2 red1 \"open\n", "t line 1"},
      {"vramp 0 0 4 4 plum 1 2\n", "t line 1"},
      {"repeat 2 1 1 text centre 1 red1 \"x\"\n", "t line 1"},
      {"sprite none.hux 1 0 0\n", "t line 1"},
  };
  for (const auto& [text, where] : cases) {
    std::string why = drawCommands(im, text, "t", 1, {});
    EXPECT_NE(why.find(where), std::string::npos) << text << " -> " << why;
  }
}

}  // namespace
}  // namespace hux::art
