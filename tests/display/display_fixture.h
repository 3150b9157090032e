#pragma once
// What the display and image tests share beside the machine: drawing targets with guard bytes.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "display/display.h"
#include "tests/support/machine.h"

namespace hux::test {

// A drawing target of width x height bytes between two guard zones as large as the target
// itself: a write anywhere near the target but outside it changes a guard.
class GuardedTarget {
 public:
  static constexpr std::uint8_t kGuardByte = 0xEE;

  GuardedTarget(std::uint16_t width, std::uint16_t height, std::uint8_t background)
      : width_(width),
        height_(height),
        guard_(std::size_t{width} * height + 64),
        bytes_(2 * guard_ + std::size_t{width} * height, kGuardByte) {
    std::fill_n(bytes_.begin() + static_cast<std::ptrdiff_t>(guard_), std::size_t{width} * height,
                background);
  }

  void select(Display& display) {
    display.targetBuffer = bytes_.data() + guard_;
    display.targetWidth = width_;
    display.targetHeight = height_;
  }

  bool guardsIntact() const {
    for (std::size_t i = 0; i < guard_; ++i) {
      if (bytes_[i] != kGuardByte || bytes_[bytes_.size() - 1 - i] != kGuardByte) return false;
    }
    return true;
  }
  std::uint8_t at(int x, int y) const {
    return bytes_[guard_ + static_cast<std::size_t>(y) * width_ + static_cast<std::size_t>(x)];
  }
  std::vector<std::uint8_t> pixels() const {
    auto begin = bytes_.begin() + static_cast<std::ptrdiff_t>(guard_);
    return {begin, begin + static_cast<std::ptrdiff_t>(std::size_t{width_} * height_)};
  }
  std::uint16_t width() const { return width_; }
  std::uint16_t height() const { return height_; }

 private:
  std::uint16_t width_;
  std::uint16_t height_;
  std::size_t guard_;
  std::vector<std::uint8_t> bytes_;
};

}  // namespace hux::test
