#pragma once
// The display: the VGA's mode and colour table, the numbered virtual screens with the current
// drawing target, the checked memory reservation and the program's one exit for fatal errors.
// Everything goes through the emulated PC: BIOS video calls, the DAC and status ports, the
// frame buffer at segment A000h and the BIOS tick count.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/pstring.h"
#include "platform/runtime.h"

namespace hux {

// 256 colours of red, green and blue, each a DAC intensity from 0 to 63.
using Palette = std::array<std::uint8_t, 768>;

// A numbered virtual screen: width x height pixels, rows one after another, placed at (x, y) of
// the drawing target by the two copies.
struct VBlock {
  bool isFree = false;
  std::int16_t x = 0;
  std::int16_t y = 0;
  std::uint16_t width = 0;
  std::uint16_t height = 0;
  std::uint8_t* buffer = nullptr;
};

// Every byte of `palette` times `level`, divided by 64 with the remainder dropped: one step of a
// fade. Level 64 gives the palette itself; level 1 turns every intensity up to 63 into 0.
Palette scaledPalette(const Palette& palette, std::uint8_t level);

// The display as plain data, each block's pixels and the target named by their place in the
// PC's memories.
struct VBlockState {
  bool isFree = false;
  std::int16_t x = 0, y = 0;
  std::uint16_t width = 0, height = 0;
  PcAddress buffer = kNoAddress;
  bool operator==(const VBlockState&) const = default;
};
struct DisplayState {
  Palette masterPalette{};
  std::int32_t lastFadeTick = 0;
  std::array<VBlockState, 20> vblocks{};
  PcAddress targetBuffer = kNoAddress;
  std::uint16_t targetWidth = 320, targetHeight = 200;
  bool operator==(const DisplayState&) const = default;
};

class Display {
 public:
  static constexpr std::uint8_t maxVBlocks = 20;
  static constexpr std::uint8_t screenBlock = 1;

  // The display as at program start: all-zero palette and table, the screen as drawing target.
  explicit Display(Runtime& runtime);

  // --- Mode and palette.

  // True when a VGA is attached: the display is then in mode 13h with all 256 colours black.
  // False when none is: then nothing at all has been changed, not one port written.
  bool enterGraphicsMode();
  // Back to the 80 x 25 colour text mode on an empty screen; the next text-mode set will use
  // 400 scan lines.
  void restoreTextMode();
  // Sends the 768 bytes of `palette` to the DAC from colour 0 on in two halves, colours 0 to 127
  // and then 128 to 255, each started while a vertical retrace is in progress. Interrupts are
  // disabled from the first wait to the last byte.
  void uploadPalette(const Palette& palette);
  // Uploads a palette of 768 zeros.
  void blackOut();
  // Uploads masterPalette unchanged.
  void setMasterPalette();
  // 64 uploads of masterPalette scaled by the levels 64 down to 1 (fadeOut) or 1 up to 64
  // (fadeIn). Each waits until the tick count has moved on from lastFadeTick, then stores the
  // count there: every step after the first waits for the next tick, and the first waits only
  // when the count has not moved on since the last fade's last step.
  void fadeOut();
  void fadeIn();

  // --- Virtual screens, memory and the fatal exit.

  // Entry 1 becomes the screen (320 x 200 at the frame buffer), entries 2 to 20 free, and the
  // screen the drawing target.
  void initVBlocks();
  // Takes the lowest free entry for `width` x `height` pixels, reserved with reserveMemory and
  // not cleared, and writes its number into `number`. Ends the program with "Not enough VBlocks"
  // when no entry is free, and with a fatal line when the pixels would need more than 65,535
  // bytes.
  void allocVBlock(std::uint8_t& number, std::uint16_t width, std::uint16_t height);
  // Makes entry `number` the drawing target. Ends the program with a fatal line when the number
  // names no entry in use (the screen after initVBlocks, or one handed out by allocVBlock).
  void selectTarget(std::uint8_t number);
  // Copies the pixels of entry `number` into the target at the entry's (x, y), whole rows at a
  // time; copies nothing for an entry of width or height 0. Ends the program with a fatal line
  // when the number names no entry in use, or when the block does not lie inside the target.
  void blockToTarget(std::uint8_t number);
  // The same copy the other way: the target's rectangle at the entry's (x, y), of the entry's
  // size, into the entry's pixels. The same checks.
  void targetToBlock(std::uint8_t number);
  // Reserves `size` bytes of heap into `block`. When the heap's largest free block is smaller,
  // ends the program with "Not enough memory :" + the missing bytes + " Byte" and reserves
  // nothing. A request equal to the largest free block succeeds.
  void reserveMemory(std::uint8_t*& block, std::uint16_t size);
  // Restores the text mode, writes `message` as a line of the text screen and ends the program
  // with exit code 1.
  [[noreturn]] void fatalError(const PString& message);

  DisplayState save() const;
  // Why `state` cannot be restored on the PC as it now is (a block or the target whose pixels
  // do not lie in its memories), or empty when it can.
  std::optional<std::string> refusal(const DisplayState& state) const;
  // Back to `state`, which refusal() accepts.
  void restore(const DisplayState& state);

  // Entry `number` (1 to 20) of the table.
  VBlock& vblock(std::uint8_t number) { return vblocks[number - 1]; }

  Palette masterPalette{};
  // The tick count as read at the last fade step.
  std::int32_t lastFadeTick = 0;
  // Entries numbered 1 to 20, entry n at index n - 1.
  std::array<VBlock, maxVBlocks> vblocks{};
  // The current drawing target: row r starts at targetBuffer + r * targetWidth.
  std::uint8_t* targetBuffer = nullptr;
  std::uint16_t targetWidth = 320;
  std::uint16_t targetHeight = 200;

 private:
  void fadeStep(std::uint8_t level);
  // Entry `number`, or the end of the program when it names no entry in use.
  VBlock& blockInUse(std::uint8_t number);
  // Entry `number` with its rectangle checked to lie inside the target.
  VBlock& blockInTarget(std::uint8_t number);

  Runtime& runtime_;
  Pc& pc_;
};

}  // namespace hux
