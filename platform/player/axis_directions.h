#pragma once
// One axis of a pad's stick (or a trigger) as two directions, each down or up. A direction goes
// down when the axis is pushed past half way and up only when it comes back inside the dead
// zone, a quarter of the way: a stick resting near either mark, or one worn and never quite
// centred, neither chatters nor walks on its own.

namespace hux {

class AxisDirections {
 public:
  static constexpr int kPress = 16384, kRelease = 8192;

  struct Change {
    bool positive;  // the direction towards the axis's positive end
    bool down;
    bool operator==(const Change&) const = default;
  };

  // The axis is at `value` (-32768 .. 32767) now: the changes that makes, a direction let go
  // before the opposite one goes down. Returns how many of `out` it filled (0 to 2).
  int move(int value, Change out[2]) {
    int n = 0;
    for (bool positive : {false, true}) {
      bool& held = positive ? positive_ : negative_;
      const int v = positive ? value : -value;
      if (held && v < kRelease) {
        held = false;
        out[n++] = {positive, false};
      }
    }
    for (bool positive : {false, true}) {
      bool& held = positive ? positive_ : negative_;
      const int v = positive ? value : -value;
      if (!held && v > kPress) {
        held = true;
        out[n++] = {positive, true};
      }
    }
    return n;
  }

  bool down(bool positive) const { return positive ? positive_ : negative_; }

 private:
  bool negative_ = false, positive_ = false;
};

}  // namespace hux
