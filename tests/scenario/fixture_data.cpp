// hux_fixture_data DIR: writes the smallest data files the game plays on, for runs that need the
// whole game but none of its art. Every figure is a single dark pixel and every picture a black
// screen. Play does not depend on what the files show: a file read takes no emulated time, so
// a script that wins on these files wins on the real ones too.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "game/data_files.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

void put16(Bytes& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v & 0xFF));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

// `frames` frames of 1 x 1 pixel, each a record of its size and then width, height, pixel.
Bytes spriteSet(int frames) {
  Bytes out;
  for (int i = 0; i < frames; ++i) {
    put16(out, 4 + 1);
    put16(out, 1);
    put16(out, 1);
    out.push_back(0);
  }
  return out;
}

// A 320 x 200 picture of colour 0 and a palette of black, in the encoding the game reads:
// runs of at most 63 bytes after the 128-byte header, then the marker 12 and 768 bytes.
Bytes blackPicture() {
  Bytes out(128, 0);
  out[0] = 10;
  out[1] = 5;
  out[2] = 1;
  out[3] = 8;
  out[8] = 319 & 0xFF;
  out[9] = 319 >> 8;
  out[10] = 199;
  out[12] = 320 & 0xFF;
  out[13] = 320 >> 8;
  out[14] = 200;
  out[65] = 1;
  out[66] = 320 & 0xFF;
  out[67] = 320 >> 8;
  for (int left = 320 * 200; left > 0; left -= 63) {
    out.push_back(static_cast<std::uint8_t>(0xC0 | (left < 63 ? left : 63)));
    out.push_back(0);
  }
  out.push_back(0x0C);
  out.insert(out.end(), 768, 0);
  return out;
}

bool write(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: hux_fixture_data DIR\n";
    return 64;
  }
  std::filesystem::path dir = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  bool ok = !ec;
  const Bytes picture = blackPicture();
  // Each sprite set with as many frames as the game ever shows of it.
  for (const hux::DataFile& f : hux::kDataFiles) {
    ok = ok && write(dir / f.name,
                     f.kind == hux::DataKind::picture ? picture : spriteSet(f.highestFrame));
  }
  if (!ok) {
    std::cerr << "hux_fixture_data: cannot write the files in " << dir.string() << '\n';
    return 1;
  }
  return 0;
}
