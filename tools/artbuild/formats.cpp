/*
 * Images turn into file bytes and back here, with 16-bit words stored low byte first in both
 * formats. The encoders build a whole file in memory and report no errors; the decoders check each
 * size before reading what it covers and return a reason on the first mismatch. The two file
 * functions move raw bytes between disk and memory and know nothing of either format.
 */
#include "tools/artbuild/formats.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace hux::art {

namespace {

// Overwrites two bytes already in `out`, so the header must have its full size first; appendWord
// is the one that grows the vector.
void putWord(std::vector<std::uint8_t>& out, std::size_t at, std::uint16_t v) {
  out[at] = static_cast<std::uint8_t>(v & 0xFF);
  out[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

void appendWord(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v & 0xFF));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

// Both bytes must exist: callers check the length before asking.
std::uint16_t wordAt(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

}  // namespace

std::vector<std::uint8_t> encodePcx(const Image& image, const Rgb& palette) {
  // Zero filling also sets the window's left and top, at bytes 4 and 6, so only the right and
  // bottom need writing.
  std::vector<std::uint8_t> out(kPcxHeaderBytes, 0);
  out[0] = 10;  // manufacturer
  out[1] = 5;   // version: 256-colour palette at the end
  out[2] = 1;   // run-length encoding
  out[3] = 8;   // bits a pixel
  // The window's corners are inclusive, so a width of 320 is stored as 319.
  putWord(out, 8, static_cast<std::uint16_t>(image.width - 1));
  putWord(out, 10, static_cast<std::uint16_t>(image.height - 1));
  // The game takes these two as the picture's stride and line count, so they hold the size.
  putWord(out, 12, static_cast<std::uint16_t>(image.width));
  putWord(out, 14, static_cast<std::uint16_t>(image.height));
  out[65] = 1;
  putWord(out, 66, static_cast<std::uint16_t>(image.width));
  putWord(out, 68, 1);  // colour palette
  for (int y = 0; y < image.height; ++y) {
    // Starting afresh on each line keeps a run from crossing a line end.
    int x = 0;
    while (x < image.width) {
      std::uint8_t v = image.at(x, y);
      int run = 1;
      while (x + run < image.width && run < 63 && image.at(x + run, y) == v) ++run;
      // A count byte has its top two bits set and the length in the lower six, hence the limit of
      // 63. A single pixel of 0xC0 or more would read as a count, so it gets one too: 0xC5 alone
      // becomes C1 C5, while 5 alone stays 05. Seventy equal pixels become a run of 63 (FF) and
      // one of 7 (C7).
      if (run > 1 || v >= 0xC0) out.push_back(static_cast<std::uint8_t>(0xC0 + run));
      out.push_back(v);
      x += run;
    }
  }
  out.push_back(kPaletteMarker);
  out.insert(out.end(), palette.begin(), palette.end());
  return out;
}

Result<Picture> decodePcx(const std::vector<std::uint8_t>& bytes) {
  using R = Result<Picture>;
  // With this length assured, the header fields and the palette tail can be read without further
  // checks.
  if (bytes.size() < kPcxHeaderBytes + kPaletteTailBytes) return R::fail("too short for a picture");
  if (bytes[0] != 10) return R::fail("not a PCX file (first byte is not 10)");
  if (bytes[2] != 1) return R::fail("not run-length encoded");
  if (bytes[3] != 8 || bytes[65] != 1) return R::fail("not 8 bits in one plane");
  int x0 = wordAt(bytes, 4), y0 = wordAt(bytes, 6);
  int x1 = wordAt(bytes, 8), y1 = wordAt(bytes, 10);
  if (x1 < x0 || y1 < y0) return R::fail("image window is empty");
  int width = x1 - x0 + 1, height = y1 - y0 + 1;
  int bytesPerLine = wordAt(bytes, 66);
  if (bytesPerLine < width) return R::fail("fewer bytes a line than the width");
  // The tail starts here with its marker byte, followed by the 768 palette bytes. Pixel data must
  // stop before it.
  std::size_t dataEnd = bytes.size() - kPaletteTailBytes;
  if (bytes[dataEnd] != kPaletteMarker) return R::fail("no 256-colour palette tail (marker 12)");

  Picture picture;
  picture.image = Image(width, height);
  std::copy(bytes.begin() + static_cast<std::ptrdiff_t>(dataEnd + 1), bytes.end(),
            picture.palette.begin());
  std::size_t at = kPcxHeaderBytes;
  // Counts stored bytes, including any padding at the line ends, not visible pixels.
  std::size_t total = static_cast<std::size_t>(bytesPerLine) * height;
  std::size_t done = 0;
  while (done < total) {
    if (at >= dataEnd) return R::fail("pixel data ends before the last line");
    std::uint8_t code = bytes[at++];
    std::size_t run = 1;
    std::uint8_t value = code;
    if (code >= 0xC0) {
      if (at >= dataEnd) return R::fail("pixel data ends inside a run");
      run = code - 0xC0u;
      value = bytes[at++];
    }
    // A run going past the last line is cut off at `total`. A count of 0 stores nothing, but its
    // two bytes are still consumed, so the outer loop moves on.
    for (std::size_t i = 0; i < run && done < total; ++i, ++done) {
      int col = static_cast<int>(done % bytesPerLine);
      int row = static_cast<int>(done / bytesPerLine);
      // Drops line padding. With 322 bytes a line and a width of 320, byte 321 is column 321 and
      // is skipped; byte 322 is column 0 of row 1.
      if (col < width) picture.image.set(col, row, value);
    }
  }
  return {std::move(picture), {}};
}

std::vector<std::uint8_t> encodeHux(const std::vector<Image>& frames) {
  std::vector<std::uint8_t> out;
  for (const Image& f : frames) {
    // The size covers the width and height words and the pixels, but not itself: a 16 x 16 frame
    // stores 260 and takes 262 bytes.
    appendWord(out, static_cast<std::uint16_t>(4 + f.pixels.size()));
    appendWord(out, static_cast<std::uint16_t>(f.width));
    appendWord(out, static_cast<std::uint16_t>(f.height));
    out.insert(out.end(), f.pixels.begin(), f.pixels.end());
  }
  return out;
}

Result<std::vector<Image>> decodeHux(const std::vector<std::uint8_t>& bytes) {
  using R = Result<std::vector<Image>>;
  std::vector<Image> frames;
  std::size_t at = 0;
  // `at` never passes the end, so the subtraction cannot wrap. The loop stops with 0 or 1 bytes
  // left, and an empty file gives no frames and no error.
  while (bytes.size() - at >= 2) {
    std::string which = "frame " + std::to_string(frames.size() + 1);
    // Tested before a further record is read, so exactly 16 frames pass.
    if (frames.size() == kMaxFrames) return R::fail("more than 16 frames (the game loads 16)");
    std::size_t size = wordAt(bytes, at);
    at += 2;
    if (size < 4) return R::fail(which + ": size " + std::to_string(size) + " is below 4");
    if (bytes.size() - at < size) return R::fail(which + ": the file ends inside the frame");
    int w = wordAt(bytes, at), h = wordAt(bytes, at + 2);
    // A size of 4 passes when the width or height is 0, so callers can receive frames without
    // pixels.
    if (4 + static_cast<std::size_t>(w) * h != size) {
      return R::fail(which + ": size " + std::to_string(size) + " is not 4 + " + std::to_string(w) +
                     " x " + std::to_string(h));
    }
    Image f(w, h);
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at + 4), f.pixels.size(),
                f.pixels.begin());
    frames.push_back(std::move(f));
    at += size;
  }
  if (at != bytes.size()) return R::fail("a stray byte after the last frame");
  return {std::move(frames), {}};
}

std::optional<std::vector<std::uint8_t>> readFileBytes(const std::string& path) {
  std::error_code ec;
  // Turns away directories and missing paths; with `ec` a failed lookup gives false instead of
  // throwing.
  if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  // Stream buffer iterators take every byte, whitespace included. An empty file gives an empty
  // vector, which differs from nothing.
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

bool writeFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  // Flushing here lets a failed write of buffered bytes show in the result; the destructor could
  // not report it.
  return static_cast<bool>(out.flush());
}

}  // namespace hux::art
