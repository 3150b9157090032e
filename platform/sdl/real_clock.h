#pragma once
// The tie between the emulated clock and the real one: one emulated moment anchored to one reading
// of the performance counter, both running at the same rate from there.

#include <cstdint>

#include "platform/host.h"

namespace hux {

// `ticks` of a counter running at `ticksPerSecond` (at least 1), in nanoseconds. Whole seconds
// apart so that the product cannot overflow on any run length.
inline EmuTime ticksToNs(std::uint64_t ticks, std::uint64_t ticksPerSecond) {
  const std::uint64_t s = ticks / ticksPerSecond, rest = ticks % ticksPerSecond;
  return static_cast<EmuTime>(s * 1'000'000'000 + rest * 1'000'000'000 / ticksPerSecond);
}

class RealClock {
 public:
  // `ticksPerSecond`: the rate of the counter, at least 1.
  explicit RealClock(std::uint64_t ticksPerSecond) : ticksPerSecond_(ticksPerSecond) {}

  // From now on the emulated moment `emu` falls at the counter reading `counter`.
  void anchor(EmuTime emu, std::uint64_t counter) {
    emu_ = emu;
    counter_ = counter;
  }

  // The emulated moment at a counter reading (readings before the anchor give earlier moments).
  EmuTime emuAt(std::uint64_t counter) const {
    if (counter >= counter_) return emu_ + toNs(counter - counter_);
    return emu_ - toNs(counter_ - counter);
  }

 private:
  EmuTime toNs(std::uint64_t ticks) const { return ticksToNs(ticks, ticksPerSecond_); }

  std::uint64_t ticksPerSecond_;
  EmuTime emu_ = 0;
  std::uint64_t counter_ = 0;
};

}  // namespace hux
