#pragma once
// Rewind on a real-time host: every frame of play is kept in the ring for thirty seconds, and
// while the rewind key is held the program steps back through them at the pace they were
// played, each frame shown, and plays on from the one where the key is let go. A demo being
// recorded or played turns it off: its keys would no longer replay the game.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/player/rewind_ring.h"
#include "program/snapshot.h"

namespace hux {

class Rewind {
 public:
  static constexpr EmuTime kSpan = 30'000 * kNsPerMs;

  struct Hooks {
    // Whether the rewind key is held now.
    std::function<bool()> held;
    // Stands for `ns` of real time between two frames shown backwards, or less when the key is
    // let go; whether it is still held.
    std::function<bool(std::int64_t ns)> standFor;
    // The program was restored: its clock now reads `at`.
    std::function<void(EmuTime at)> restored;
    std::function<void(const std::string&)> note;
  };

  // `offBecause`, when not empty, is said (once, when the key is first pressed) instead.
  Rewind(Program& program, SnapshotPoint& point, std::string offBecause, Hooks hooks);

  // At the start of each frame of play: keeps it, and rewinds while the key is held.
  void atFrame();
  // The rewind key went down: while rewind is off, that is said (the first time).
  void pressed();
  // Forgets every frame kept: what went before a state loaded is not this game's past.
  void clear() { ring_.clear(); }
  const player::RewindRing& ring() const { return ring_; }

 private:
  void keep();
  void rewind();

  Program& program_;
  SnapshotPoint& point_;
  std::string offBecause_;
  bool offSaid_ = false;
  Hooks hooks_;
  player::RewindRing ring_{kSpan};
  Snapshot snapshot_;
};

// Keeps the program as it is in `ring`, as the state of frame `frame` at the program's moment,
// its bytes written over the ring's newest without a copy of their own; `snapshot` is a buffer
// to use again. Only where a snapshot may be taken.
void keepFrame(Program& program, std::int64_t frame, Snapshot& snapshot, player::RewindRing& ring);

}  // namespace hux
