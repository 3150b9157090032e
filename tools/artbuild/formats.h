#pragma once
// The two file formats of the game's data, written and read by the art builder and huxtool.
//
// Pictures ("kyn") are 320 x 200 PCX files with one 8-bit plane and a 256-colour palette tail;
// sprite sets ("hux") are frame records of a 16-bit size, 16-bit width and height and the
// pixels. Readers here take any bytes: they report a problem instead of reading past the end.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace hux::art {

inline constexpr int kScreenWidth = 320;
inline constexpr int kScreenHeight = 200;
inline constexpr std::size_t kPcxHeaderBytes = 128;
inline constexpr std::size_t kPaletteTailBytes = 769;
inline constexpr std::uint8_t kPaletteMarker = 12;
inline constexpr std::size_t kMaxFrames = 16;

// 256 colours of 8-bit red, green and blue.
using Rgb = std::array<std::uint8_t, 768>;

// An 8-bit indexed image, rows top to bottom.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;

  Image() = default;
  Image(int w, int h, std::uint8_t fill = 0)
      : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, fill) {}
  bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
  std::uint8_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
  // Writes only inside the image; anything outside is dropped.
  void set(int x, int y, std::uint8_t c) {
    if (contains(x, y)) pixels[static_cast<std::size_t>(y) * width + x] = c;
  }
  bool operator==(const Image&) const = default;
};

// Either a value or a one-line reason why there is none.
template <typename T>
struct Result {
  std::optional<T> value;
  std::string error;
  explicit operator bool() const { return value.has_value(); }
  static Result fail(std::string why) { return {std::nullopt, std::move(why)}; }
};

// A complete picture file for `image` (which must be 320 x 200): the standard header
// (manufacturer 10, version 5, encoding 1, 8 bits a pixel, window 0,0 to 319,199, resolution
// words 320 and 200, one plane of 320 bytes), the pixels run-length encoded line by line with
// no run crossing a line end, and the marker and `palette` as its tail. The same image and
// palette always give the same bytes.
std::vector<std::uint8_t> encodePcx(const Image& image, const Rgb& palette);

struct Picture {
  Image image;
  Rgb palette{};
};
// Reads a picture file as a standard PCX reader would: 8 bits a pixel in one plane, the size
// from the image window, runs that may carry over line ends, and the 769-byte palette tail.
// Fails with a reason for anything else, for data that ends before the last line, and for a
// tail whose marker is not 12.
Result<Picture> decodePcx(const std::vector<std::uint8_t>& bytes);

// A complete sprite-set file: one record per frame, in order.
std::vector<std::uint8_t> encodeHux(const std::vector<Image>& frames);
// Reads every frame record of a sprite-set file. Fails with a reason for a record whose size is
// not 4 + width x height, for a frame that ends before its size, for a stray last byte and for
// more than 16 frames.
Result<std::vector<Image>> decodeHux(const std::vector<std::uint8_t>& bytes);

// The whole file, or nothing when it cannot be read.
std::optional<std::vector<std::uint8_t>> readFileBytes(const std::string& path);
// Writes the whole file; false when it cannot be written.
bool writeFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace hux::art
