#pragma once
// The six-byte real in which an object keeps its fractional frame. Its bytes are those of the
// machine the game was written for: a biased exponent, then a 40-bit mantissa with the sign on
// top. The game only sets it from whole numbers, adds quarters, compares it with whole numbers
// and rounds it, so every value it meets is exact.

#include <array>
#include <compare>
#include <cstdint>

namespace hux {

class Real6 {
 public:
  using Bytes = std::array<std::uint8_t, 6>;

  // Zero: all six bytes 0.
  constexpr Real6() = default;

  // The value n, exactly.
  static Real6 fromWhole(std::int32_t n);
  // The number these bytes hold: byte 0 the biased exponent e (0 means zero, whatever the other
  // bytes are), bytes 1..5 the mantissa, little-endian, its bit 39 the sign and bits 38..0 the
  // fraction f of (-1)^sign * (1 + f / 2^39) * 2^(e - 129).
  static constexpr Real6 fromBytes(const Bytes& bytes) {
    Real6 r;
    r.bytes_ = bytes;
    return r;
  }
  const Bytes& bytes() const { return bytes_; }

  // The value, exactly (a double holds every Real6).
  double toDouble() const;

  // This value plus 0.25, rounded to the nearest Real6 (exact for every value the game makes).
  Real6 plusQuarter() const;

  // Comparisons with a whole number, by value: every zero is equal to 0.
  bool operator==(std::int32_t n) const;
  std::partial_ordering operator<=>(std::int32_t n) const;
  // Equal bytes.
  bool operator==(const Real6&) const = default;

  // The nearest whole number; a value exactly halfway goes to the even neighbour (2.5 gives 2,
  // 3.5 gives 4).
  std::int32_t rounded() const;

 private:
  // x must be 0 or of a magnitude a Real6 can hold; it is rounded to 40 significant bits, an
  // exact half to the even neighbour.
  static Real6 fromDouble(double x);

  Bytes bytes_{};
};

}  // namespace hux
