// A stick's axis as two arrow keys: where each goes down and up again.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/player/axis_directions.h"

namespace hux {
namespace {

using Change = AxisDirections::Change;

TEST(AxisDirections, PushedPastHalfWayDownInsideAQuarterUpAndNothingBetween) {
  struct Step {
    int value;
    std::vector<Change> want;
  };
  const Change rightDown{true, true}, rightUp{true, false}, leftDown{false, true},
      leftUp{false, false};
  AxisDirections axis;
  for (const Step& s : {
           Step{16384, {}},  // half way is not past it
           Step{16385, {rightDown}},
           Step{32767, {}},
           Step{8192, {}},  // the dead zone's edge is still held
           Step{8191, {rightUp}},
           Step{-16384, {}},
           Step{-16385, {leftDown}},
           Step{-8192, {}},
           Step{-32768, {}},
           Step{32767, {leftUp, rightDown}},  // across in one move: let go first
           Step{-32768, {rightUp, leftDown}},
           Step{0, {leftUp}},
           Step{0, {}},
       }) {
    SCOPED_TRACE(std::to_string(s.value));
    Change out[2];
    const int n = axis.move(s.value, out);
    EXPECT_EQ(std::vector<Change>(out, out + n), s.want);
  }
}

}  // namespace
}  // namespace hux
