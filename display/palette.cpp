#include <cstdint>

#include "display/display.h"

namespace hux {

namespace {

constexpr std::uint16_t kDacWriteIndex = 0x3C8;
constexpr std::uint16_t kDacData = 0x3C9;
constexpr std::uint16_t kInputStatus1 = 0x3DA;
constexpr std::uint8_t kVerticalRetrace = 0x08;
constexpr std::size_t kHalfPalette = 384;

bool retraceInProgress(Pc& pc) {
  std::uint8_t status = pc.in(kInputStatus1);
  return (status & kVerticalRetrace) != 0;
}

}  // namespace

Palette scaledPalette(const Palette& palette, std::uint8_t level) {
  Palette scaled;
  for (std::size_t i = 0; i < palette.size(); ++i) {
    scaled[i] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(level * palette[i]) >> 6);
  }
  return scaled;
}

Display::Display(Runtime& runtime)
    : targetBuffer(runtime.pc().segment(Pc::kVgaSegment)), runtime_(runtime), pc_(runtime.pc()) {
  // The display's drawing (its blocks' copies, the sprites', the pictures') tells the PC where
  // it wrote, and the runtime every read of a file into memory: the monitor then compares only
  // those rows of the screen with its last picture.
  pc_.writesTold();
}

bool Display::enterGraphicsMode() {
  Registers r;
  r.ax = 0x1A00;
  pc_.int10(r);
  if (r.al() != 0x1A) return false;
  r = Registers{};
  r.ax = 0x0013;
  pc_.int10(r);
  blackOut();
  return true;
}

void Display::restoreTextMode() {
  Registers r;
  r.ax = 0x0003;
  pc_.int10(r);
  // Chosen after the mode set, the 400 scan lines only take effect at the next text-mode set.
  r = Registers{};
  r.ax = 0x1202;
  r.bx = 0x0030;
  pc_.int10(r);
}

void Display::uploadPalette(const Palette& palette) {
  pc_.out(kDacWriteIndex, 0);
  for (std::size_t half = 0; half < 2; ++half) {
    pc_.cli();
    // The test is for a retrace in progress, not for the start of one: a half may begin at the
    // very end of a retrace and run on into the visible picture, and when the first half ends
    // inside the same retrace the second follows at once.
    while (!retraceInProgress(pc_)) {
    }
    // The DAC moves its index on after every third byte, so the second half needs no new index.
    pc_.outs(kDacData, palette.data() + half * kHalfPalette, kHalfPalette);
  }
  pc_.sti();
}

void Display::blackOut() {
  uploadPalette(Palette{});
}

void Display::setMasterPalette() {
  uploadPalette(masterPalette);
}

void Display::fadeStep(std::uint8_t level) {
  Palette scratch = scaledPalette(masterPalette, level);
  // The count only moves forward, except at midnight when it returns to 0, so any count other
  // than the stored one has moved on. Waiting, as a signed comparison would, for the count to
  // pass the stored value again would hold a fade that straddles midnight for a whole day.
  while (pc_.biosTickCount() == static_cast<std::uint32_t>(lastFadeTick)) {
  }
  lastFadeTick = static_cast<std::int32_t>(pc_.biosTickCount());
  uploadPalette(scratch);
}

void Display::fadeOut() {
  for (int level = 64; level >= 1; --level) fadeStep(static_cast<std::uint8_t>(level));
}

void Display::fadeIn() {
  for (int level = 1; level <= 64; ++level) fadeStep(static_cast<std::uint8_t>(level));
}

}  // namespace hux
