#pragma once
// Sprite-set and picture files built byte by byte for the tests.

#include <cstdint>
#include <vector>

namespace hux::test {

using Bytes = std::vector<std::uint8_t>;

inline void appendWord(Bytes& out, std::uint32_t value) {
  out.push_back(static_cast<std::uint8_t>(value & 0xFF));
  out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

// One frame as it lies in a file and in memory: width, height, pixels.
inline Bytes frameBytes(std::uint16_t width, std::uint16_t height, const Bytes& pixels) {
  Bytes out;
  appendWord(out, width);
  appendWord(out, height);
  out.insert(out.end(), pixels.begin(), pixels.end());
  return out;
}

// A frame record: the frame's size and then the frame.
inline Bytes record(const Bytes& frame) {
  Bytes out;
  appendWord(out, static_cast<std::uint32_t>(frame.size()));
  out.insert(out.end(), frame.begin(), frame.end());
  return out;
}

inline Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

struct PictureHeader {
  std::uint16_t stride = 320;
  std::uint16_t lines = 200;
  std::uint8_t planes = 1;
  std::uint16_t bytesPerLine = 320;
};

// A 128-byte PCX header with the four fields the decoder follows and the usual values in the
// rest, then the encoded data.
inline Bytes picture(const PictureHeader& h, const Bytes& data) {
  Bytes out(128, 0);
  out[0] = 10;  // manufacturer
  out[1] = 5;   // version
  out[2] = 1;   // run-length encoding
  out[3] = 8;   // bits per pixel
  out[8] = static_cast<std::uint8_t>((h.bytesPerLine - 1) & 0xFF);
  out[9] = static_cast<std::uint8_t>(((h.bytesPerLine - 1) >> 8) & 0xFF);
  out[10] = static_cast<std::uint8_t>((h.lines - 1) & 0xFF);
  out[11] = static_cast<std::uint8_t>(((h.lines - 1) >> 8) & 0xFF);
  out[12] = static_cast<std::uint8_t>(h.stride & 0xFF);
  out[13] = static_cast<std::uint8_t>(h.stride >> 8);
  out[14] = static_cast<std::uint8_t>(h.lines & 0xFF);
  out[15] = static_cast<std::uint8_t>(h.lines >> 8);
  out[65] = h.planes;
  out[66] = static_cast<std::uint8_t>(h.bytesPerLine & 0xFF);
  out[67] = static_cast<std::uint8_t>(h.bytesPerLine >> 8);
  out[68] = 1;  // colour palette
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

// Pixels as codes, with runs cut at every multiple of `lineBytes` when it is not 0, else carried
// on over line ends. Values of 0xC0 and above always go as runs.
inline Bytes encode(const Bytes& pixels, std::size_t lineBytes) {
  Bytes out;
  std::size_t i = 0;
  while (i < pixels.size()) {
    std::size_t end = lineBytes == 0 ? pixels.size() : (i / lineBytes + 1) * lineBytes;
    std::size_t n = 1;
    while (i + n < end && n < 63 && pixels[i + n] == pixels[i]) ++n;
    if (n == 1 && pixels[i] < 0xC0) {
      out.push_back(pixels[i]);
    } else {
      out.push_back(static_cast<std::uint8_t>(0xC0 + n));
      out.push_back(pixels[i]);
    }
    i += n;
  }
  return out;
}

// A palette tail: the marker 12 and 768 bytes.
inline Bytes paletteTail(const Bytes& palette) {
  Bytes out{12};
  out.insert(out.end(), palette.begin(), palette.end());
  return out;
}

}  // namespace hux::test
