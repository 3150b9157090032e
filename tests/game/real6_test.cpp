/*
 * Checks the six-byte real in which the game counts bomb frames: its byte layout, adding a
 * quarter, rounding and comparing with whole numbers. Values are built from whole numbers and
 * quarters, or from raw bytes where those cannot reach the bits wanted.
 */
#include "game/real6.h"

#include <gtest/gtest.h>

#include <vector>

namespace hux {
namespace {

// Whole number plus a number of quarters, built only from the operations the game uses.
Real6 quarters(std::int32_t whole, int count) {
  // Quarters are added upwards for negative numbers too, so -2 with two quarters is -1.5, not
  // -2.5.
  Real6 r = Real6::fromWhole(whole);
  for (int i = 0; i < count; ++i) r = r.plusQuarter();
  return r;
}

TEST(Real6, BytesOfTheExamples) {
  struct Case {
    Real6 value;
    Real6::Bytes bytes;
    double asDouble;
  };
  // The first byte is the exponent, 0x81 standing for 1 and 0x84 for 8. The last holds the sign in
  // its top bit and the highest fraction bits below it; the leading one is not stored. So 8.25 = 8
  // * (1 + 4/128) ends in 0x04.
  const std::vector<Case> cases = {
      {Real6::fromWhole(1), {0x81, 0, 0, 0, 0, 0x00}, 1.0},
      {quarters(1, 1), {0x81, 0, 0, 0, 0, 0x20}, 1.25},
      {Real6::fromWhole(8), {0x84, 0, 0, 0, 0, 0x00}, 8.0},
      {quarters(8, 1), {0x84, 0, 0, 0, 0, 0x04}, 8.25},
      {Real6::fromWhole(-1), {0x81, 0, 0, 0, 0, 0x80}, -1.0},
      {Real6::fromWhole(0), {0, 0, 0, 0, 0, 0}, 0.0},
      {quarters(-1, 4), {0, 0, 0, 0, 0, 0}, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asDouble);
    EXPECT_EQ(c.value.bytes(), c.bytes);
    EXPECT_EQ(Real6::fromBytes(c.bytes).toDouble(), c.asDouble);
  }
  // Every low byte of the mantissa is in play: 1 + 2^-39 and the largest fraction.
  EXPECT_EQ(Real6::fromBytes({0x81, 0x01, 0, 0, 0, 0}).toDouble(), 1.0 + 0x1p-39);
  // The sign bit and all 39 fraction bits are set: 2 * (2 - 2^-39) = 4 - 2^-38, negative.
  EXPECT_EQ(Real6::fromBytes({0x82, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}).toDouble(), -(4.0 - 0x1p-38));
}

TEST(Real6, ExponentZeroIsZeroWhateverTheMantissa) {
  // The last byte even has the sign bit set, yet the value must act as a plain zero when compared,
  // rounded or added to.
  Real6 r = Real6::fromBytes({0x00, 0x12, 0x34, 0x56, 0x78, 0x9A});
  EXPECT_EQ(r.toDouble(), 0.0);
  EXPECT_TRUE(r == 0);
  EXPECT_EQ(r.rounded(), 0);
  EXPECT_EQ(r.plusQuarter().toDouble(), 0.25);
}

TEST(Real6, RoundsHalfToEven) {
  struct Case {
    std::int32_t whole;
    int quarters;
    std::int32_t rounded;
  };
  // 1.25, 1.5, 1.75, 2.5, 3.5, 7.5, 8.0, 8.25, 0.5, -0.5, -1.5
  const std::vector<Case> cases = {{1, 1, 1}, {1, 2, 2},  {1, 3, 2},  {2, 2, 2},
                                   {3, 2, 4}, {7, 2, 8},  {8, 0, 8},  {8, 1, 8},
                                   {0, 2, 0}, {-1, 2, 0}, {-2, 2, -2}};
  for (const Case& c : cases) {
    Real6 r = quarters(c.whole, c.quarters);
    SCOPED_TRACE(r.toDouble());
    EXPECT_EQ(r.rounded(), c.rounded);
  }
}

TEST(Real6, QuartersFromOneToEightAreExactAndCompareWithWholeNumbers) {
  Real6 r = Real6::fromWhole(1);
  for (int k = 0; k <= 29; ++k) {
    ASSERT_EQ(r.toDouble(), 1.0 + k / 4.0);
    r = r.plusQuarter();
  }
  // Adding to 7.75 carries into the next exponent, 0x83 to 0x84, and must still equal the 8 made
  // directly.
  Real6 eight = quarters(7, 4);
  EXPECT_EQ(eight, Real6::fromWhole(8));
  EXPECT_TRUE(eight == 8);
  EXPECT_FALSE(quarters(7, 3) == 8);
  EXPECT_TRUE(quarters(7, 3) < 8);
  EXPECT_TRUE(quarters(8, 1) > 8);
  EXPECT_FALSE(eight > 8);
  EXPECT_TRUE(Real6::fromWhole(-1) < 0);
}

}  // namespace
}  // namespace hux
