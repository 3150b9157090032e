#pragma once
// The numbers of the machine being modelled: a VGA in its 320 x 200 mode and the PC's 8253/8254
// timer. Every device derives its state from the emulated time with these constants, so the
// machine has one clock and nothing else that counts.

#include <cstdint>

#include "platform/host.h"

namespace hux::timing {

// VGA mode 13h: a 25.175 MHz dot clock, 8 dots a character clock, 100 character clocks a line and
// 449 lines a frame, 70.086 Hz. A frame is therefore 359,200 / 25.175 MHz = 14,368,000,000 / 1,007
// ns (14.268 ms), and a line 32,000,000 / 1,007 ns (31.78 us).
constexpr std::int64_t kFrameNsNum = 14'368'000'000;
constexpr std::int64_t kFrameNsDen = 1'007;
constexpr std::int64_t kLineNsNum = 32'000'000;
constexpr std::int64_t kLineNsDen = 1'007;
// The vertical sync pulse: lines 412 and 413 of each frame, 13.09 ms in, 63.6 us long. Port 3DAh
// bit 3 is set only then.
constexpr std::int64_t kVsyncFirstLine = 412;
constexpr std::int64_t kVsyncLines = 2;

// The start of frame k, and the index of the frame that time t falls in.
constexpr EmuTime frameStart(std::int64_t k) {
  return k * kFrameNsNum / kFrameNsDen;
}
constexpr std::int64_t frameAt(EmuTime t) {
  std::int64_t k = t * kFrameNsDen / kFrameNsNum;
  while (frameStart(k + 1) <= t) ++k;
  while (frameStart(k) > t) --k;
  return k;
}
constexpr EmuTime vsyncStart(std::int64_t k) {
  return frameStart(k) + kVsyncFirstLine * kLineNsNum / kLineNsDen;
}
constexpr EmuTime vsyncEnd(std::int64_t k) {
  return frameStart(k) + (kVsyncFirstLine + kVsyncLines) * kLineNsNum / kLineNsDen;
}

// Bus time of one I/O port access on the ISA bus: about 1 us. It is what makes the 384 DAC writes
// of half a palette outlast the sync pulse.
constexpr EmuTime kIoNs = 1'000;

// The timer's input clock, 1,193,182 Hz; channel 0 divides it by 65,536 for the BIOS tick
// (18.2065 Hz, one tick every 54.925 ms), channel 2 by the tone's divisor for the speaker.
constexpr std::int64_t kPitHz = 1'193'182;
constexpr std::int64_t kTickDivisor = 65'536;
// The BIOS tick count goes back to 0 at midnight, after 0x1800B0 ticks; DOS takes that many ticks
// as the 86,400 seconds of a day when it turns the count into the time of day.
constexpr std::uint32_t kTicksPerDay = 0x1800B0;
constexpr std::int64_t kHundredthsPerDay = 8'640'000;

// 128-bit products keep the tick arithmetic exact over any run length.
__extension__ typedef __int128 Int128;

// Whole ticks in the span [0, t).
constexpr std::int64_t ticksIn(EmuTime t) {
  return static_cast<std::int64_t>(static_cast<Int128>(t) * kPitHz /
                                   (static_cast<Int128>(kTickDivisor) * 1'000'000'000));
}
// The first moment at which ticksIn reaches n.
constexpr EmuTime tickStart(std::int64_t n) {
  Int128 num = static_cast<Int128>(n) * kTickDivisor * 1'000'000'000;
  return static_cast<EmuTime>((num + kPitHz - 1) / kPitHz);
}

// The keyboard's typematic repeat: 500 ms before the first repeat, then about 30 a second.
constexpr EmuTime kRepeatDelayNs = 500 * kNsPerMs;
constexpr EmuTime kRepeatIntervalNs = 33 * kNsPerMs;

}  // namespace hux::timing
