// The icon the build drew: every size of the icon theme, and the window's icon the desktop host
// compiles in, all from the one source in assets/icon.txt.

#include <gtest/gtest.h>

#include <filesystem>

#include "hux_window_icon.h"
#include "tools/artbuild/png_io.h"

namespace hux::art {
namespace {

const std::filesystem::path kIconDir = HUX_TEST_ICON_DIR;

PngPixels iconOfSize(int size) {
  std::string side = std::to_string(size);
  auto png = readPng((kIconDir / (side + "x" + side) / "apps" / "huxlerama.png").string());
  EXPECT_TRUE(png) << png.error;
  return png ? *png.value : PngPixels{};
}

std::uint8_t alphaAt(const PngPixels& p, int x, int y) {
  return p.rgba[(static_cast<std::size_t>(y) * p.width + x) * 4 + 3];
}

TEST(Icon, EverySizeIsSquareWithAClearBackgroundAndAnOpaqueHead) {
  for (int size : {16, 32, 48, 64, 128, 256}) {
    PngPixels p = iconOfSize(size);
    ASSERT_EQ(p.width, size);
    ASSERT_EQ(p.height, size);
    EXPECT_EQ(alphaAt(p, 0, 0), 0) << size;
    EXPECT_EQ(alphaAt(p, size - 1, 0), 0) << size;
    EXPECT_EQ(alphaAt(p, size / 2, size / 2), 255) << size;
  }
}

TEST(Icon, LargeSizesAreSharpBlocksOfTheSmallerOnes) {
  // Scaled by whole multiples: 64 is 32 doubled, 256 is 32 times eight, 48 is 16 tripled.
  struct Case {
    int small, large;
  };
  for (Case c : {Case{32, 64}, Case{32, 256}, Case{16, 48}}) {
    PngPixels s = iconOfSize(c.small), l = iconOfSize(c.large);
    int k = c.large / c.small;
    for (int y = 0; y < l.height; ++y) {
      for (int x = 0; x < l.width; ++x) {
        for (int ch = 0; ch < 4; ++ch) {
          ASSERT_EQ(l.rgba[(static_cast<std::size_t>(y) * l.width + x) * 4 + ch],
                    s.rgba[(static_cast<std::size_t>(y / k) * s.width + x / k) * 4 + ch])
              << c.large << " at " << x << "," << y;
        }
      }
    }
  }
}

TEST(Icon, TheWindowsIconIsThe32PixelIcon) {
  PngPixels p = iconOfSize(32);
  ASSERT_EQ(hux::windowIcon.width, 32);
  ASSERT_EQ(hux::windowIcon.height, 32);
  std::vector<std::uint8_t> compiled(hux::windowIcon.pixels, hux::windowIcon.pixels + 32 * 32 * 4);
  EXPECT_EQ(compiled, p.rgba);
}

}  // namespace
}  // namespace hux::art
