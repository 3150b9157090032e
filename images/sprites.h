#pragma once
// Sprite-set files and the transparent, clipped blit of one frame.
//
// A sprite-set file is a plain sequence of frame records from offset 0, with no header, count or
// end marker: a 16-bit little-endian `size`, then `size` bytes of one frame. A frame is its
// 16-bit `width` and `height` and then width x height pixels, rows top to bottom, colour 0
// transparent. The set ends where fewer than 2 bytes remain for the next `size`.

#include <array>
#include <cstdint>

#include "display/display.h"
#include "platform/pstring.h"
#include "platform/runtime.h"

namespace hux {

struct SpriteSet {
  static constexpr std::uint8_t maxFrames = 16;

  // Frames loaded, 0 to 16.
  std::uint8_t count = 0;
  // Frame i (1 to count) is the block frames[i - 1] of sizes[i - 1] bytes, as the file gave it.
  std::array<std::uint8_t*, maxFrames> frames{};
  std::array<std::uint16_t, maxFrames> sizes{};
};

class Sprites {
 public:
  Sprites(Runtime& runtime, Display& display) : runtime_(runtime), display_(display) {}

  // Reads the file named by the first 79 characters of `name` into `set`: one block per frame
  // record, reserved with reserveMemory at the record's size and filled with one read. A set
  // still holding frames is overwritten, not released. Only the first 16 records are loaded;
  // the rest of the file is not read. Ends the program with "File not found " + the name when
  // the file cannot be opened, and with "Reading error in " + the name when a frame ends before
  // its size; a stray last byte after the last frame is no error.
  void loadSpriteSet(SpriteSet& set, const PString& name);
  // Releases the blocks of frames 1 to count with their sizes. count, frames and sizes stay as
  // they are, naming released blocks until the next load.
  void freeSpriteSet(SpriteSet& set);
  // Draws frame `frameNumber` of `set` into the display's drawing target with its top-left pixel
  // at (x, y), clipped to the target's edges, colour 0 leaving the target as it was. Draws
  // nothing for a number outside 1 to count, for a frame of width or height 0, and for a frame
  // whose block is shorter than 4 + width x height bytes. Never reads beyond the frame's block.
  void drawSprite(const SpriteSet& set, int frameNumber, std::int16_t x, std::int16_t y);

 private:
  Runtime& runtime_;
  Display& display_;
};

}  // namespace hux
