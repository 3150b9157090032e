#include "game/real6.h"

#include <cassert>
#include <cmath>

#include "platform/runtime.h"

namespace hux {

namespace {

constexpr int kBias = 129;
constexpr int kFractionBits = 39;
constexpr std::uint64_t kHiddenBit = std::uint64_t{1} << kFractionBits;
// Same bit as kHiddenBit: the leading 1 is not stored, so the sign takes its place.
constexpr std::uint64_t kSignBit = std::uint64_t{1} << kFractionBits;
constexpr std::uint64_t kFractionMask = kHiddenBit - 1;

}  // namespace

Real6 Real6::fromWhole(std::int32_t n) {
  return fromDouble(static_cast<double>(n));
}

double Real6::toDouble() const {
  if (bytes_[0] == 0) return 0.0;
  std::uint64_t field = 0;
  for (int i = 5; i >= 1; --i) field = (field << 8) | bytes_[i];
  double magnitude = std::ldexp(static_cast<double>(kHiddenBit | (field & kFractionMask)),
                                bytes_[0] - kBias - kFractionBits);
  return (field & kSignBit) != 0 ? -magnitude : magnitude;
}

Real6 Real6::fromDouble(double x) {
  Real6 r;
  // Without this, zero would get exponent byte 128 and read back as 0.5; negative zero also
  // becomes all zero bytes.
  if (x == 0.0) return r;
  int exponent = 0;
  // frexp gives m in [0.5, 1): the 40 significant bits are m * 2^40, hidden bit included.
  double m = std::frexp(std::fabs(x), &exponent);
  // The default rounding mode sends an exact half to the even neighbour.
  auto mantissa = static_cast<std::uint64_t>(std::nearbyint(std::ldexp(m, kFractionBits + 1)));
  // Rounding can carry up to 2^40, one bit too wide; halving it and raising the exponent keeps the
  // value.
  if (mantissa == (kHiddenBit << 1)) {
    mantissa = kHiddenBit;
    ++exponent;
  }
  // For 2.5, frexp gives 0.625 and exponent 2, so this is 130.
  int biased = exponent - 1 + kBias;
  assert(biased >= 1 && biased <= 255);
  std::uint64_t field = (mantissa & kFractionMask) | (x < 0 ? kSignBit : 0);
  r.bytes_[0] = static_cast<std::uint8_t>(biased);
  for (int i = 1; i <= 5; ++i) {
    r.bytes_[i] = static_cast<std::uint8_t>(field & 0xFF);
    field >>= 8;
  }
  return r;
}

Real6 Real6::plusQuarter() const {
  return fromDouble(toDouble() + 0.25);
}

bool Real6::operator==(std::int32_t n) const {
  return toDouble() == static_cast<double>(n);
}

std::partial_ordering Real6::operator<=>(std::int32_t n) const {
  return toDouble() <=> static_cast<double>(n);
}

std::int32_t Real6::rounded() const {
  return Runtime::roundHalfEven(toDouble());
}

}  // namespace hux
