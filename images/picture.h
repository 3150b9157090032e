#pragma once
// Picture files (PCX, extension "kyn"): the run-length decoder that draws one into the display's
// drawing target, and the reader of the 256-colour palette at a file's end.
//
// Of the 128-byte header only four fields are followed, and none is validated: the horizontal
// resolution word at offset 12 is the stride (bytes from one destination row start to the
// next), the vertical resolution word at 14 the line count, the byte at 65 the planes per line
// and the word at 66 the bytes per plane line. The pixel data from offset 128 is a series of
// codes: a byte of 0xC0 or above repeats the byte after it (its value - 0xC0) times, any other
// byte is one pixel. The last 769 bytes of a 256-colour file are a marker and the palette.

#include <cstdint>

#include "display/display.h"
#include "platform/pstring.h"
#include "platform/runtime.h"

namespace hux {

class Pictures {
 public:
  static constexpr std::uint16_t kReadBufferBytes = 10'000;
  static constexpr std::int32_t kPaletteTailBytes = 769;

  Pictures(Runtime& runtime, Display& display) : runtime_(runtime), display_(display) {}

  // Decodes the file into the drawing target from targetBuffer on, line after line at the
  // header's stride (not targetWidth), every plane of a line over the same row, until the line
  // count is complete or the file ends; whatever is left of the file, a palette tail included,
  // is never decoded. Runs carry over line ends. Bytes that would land beyond the target's
  // targetWidth x targetHeight bytes are dropped. A header of 0 planes never completes a line:
  // every plane line goes over the first row until the file ends. A header with no lines or no
  // bytes per line draws nothing, as does a file that cannot be opened. A file that ends in a count
  // byte drops that run. Reserves its 10,000-byte read buffer with runtime.reserve (so a short
  // heap ends the program with the run-time's own failure) and releases it before returning.
  void drawPicture(const PString& name);
  // Reads the 768 palette bytes that follow the marker byte of the file's last 769 bytes into
  // display.masterPalette, then divides all 768 bytes by 4. A file that cannot be opened or is
  // shorter than 769 bytes reads nothing, and the bytes already there are divided all the same.
  void readPalette(const PString& name);

 private:
  Runtime& runtime_;
  Display& display_;
};

}  // namespace hux
