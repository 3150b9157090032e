#pragma once
// Rewind on a real-time host: the last thirty seconds of play can be gone back through. Every
// thirtieth frame of play is kept whole in the ring, and the host's answers to the program in
// between (the moments it let the program reach and the keys it gave) are written down by the
// RewindTap the program runs on. While the rewind key is held the program steps back a frame
// at a time at the pace they were played, each frame shown: the kept frame before it is
// restored and the frames from there played again, on the answers written down, without a
// picture, a tone or a wait reaching the host. That plays the very frames again: the program
// is given what it was given. It plays on from the frame where the key is let go. A demo being
// recorded or played turns it off: its keys would no longer replay the game.

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/player/rewind_ring.h"
#include "program/snapshot.h"

namespace hux {

// The host between the program and the real one, for rewind: forwards everything and writes
// down what idle() answered; while replaying, answers from what it wrote down instead and lets
// nothing through to the real host.
class RewindTap final : public Host {
 public:
  explicit RewindTap(Host& host) : host_(host) {}

  bool hasDisplay() const override { return host_.hasDisplay(); }
  bool hasAudio() const override { return host_.hasAudio(); }
  bool watchesPictures() const override { return host_.watchesPictures(); }
  EmuTime idle(EmuTime from, EmuTime until, std::vector<InputEvent>& events) override;
  void present(EmuTime at, const std::uint8_t* pixels, const std::uint8_t* dac,
               const ScreenRect& changed) override;
  void videoMode(EmuTime at, std::uint8_t mode) override;
  void speaker(EmuTime at, std::uint32_t divisor) override;
  void textLine(std::string_view line, bool error) override;

  // Whether the answers are written down (off, nothing is kept).
  void setKeeping(bool on);
  // Where the program is in the answers: the next one it will be given.
  std::uint64_t position() const { return replaying_ ? replayAt_ : base_ + answers_.size(); }
  // From the answer at `position` on the program is given the answers written down.
  void replayFrom(std::uint64_t position);
  bool replaying() const { return replaying_; }
  // Back to the real host from where the replay is: the answers after it are let go.
  void goLive();
  // The answers before `position` are no longer needed.
  void forgetBefore(std::uint64_t position);
  void forgetAll();
  // Whether the program asked for something else than it asked when the answers were written
  // (a replay that went another way, or that ran out): it then went on with the real host.
  bool diverged() const { return diverged_; }
  // Whether so many answers came without a frame of play that they were let go (a long wait at
  // the question, say) since it was last asked: what was kept before cannot be played again.
  bool lostAnswers() { return std::exchange(lost_, false); }
  // The bytes the answers are kept in.
  std::size_t memoryBytes() const;

 private:
  struct Answer {
    EmuTime from = 0, until = 0, reached = 0;
    std::vector<InputEvent> events;
  };
  // Some minutes of answers outside play, at a few a frame.
  static constexpr std::size_t kMostAnswers = 50'000;

  Host& host_;
  bool keeping_ = false, replaying_ = false, diverged_ = false, lost_ = false;
  std::deque<Answer> answers_;
  std::uint64_t base_ = 0;  // the position of answers_.front()
  std::uint64_t replayAt_ = 0;
};

class Rewind {
 public:
  static constexpr EmuTime kSpan = 30'000 * kNsPerMs;
  // Frames of play from one frame kept whole to the next.
  static constexpr std::int64_t kKeyEvery = 30;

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

  // `program` runs on `tap`. `offBecause`, when not empty, is said (once, when the key is first
  // pressed) instead.
  Rewind(Program& program, SnapshotPoint& point, RewindTap& tap, std::string offBecause,
         Hooks hooks);

  // At the start of each frame of play: keeps it when its turn has come, and rewinds while the
  // key is held.
  void atFrame();
  // The rewind key went down: while rewind is off, that is said (the first time).
  void pressed();
  // Forgets every frame kept: what went before a state loaded is not this game's past.
  void clear();
  const player::RewindRing& ring() const { return ring_; }

 private:
  // A frame kept whole in the ring, and where the tap's answers were when it was kept.
  struct Kept {
    std::int64_t frame = 0;
    std::uint64_t position = 0;
  };

  void keep();
  // Sets the program going to the frame before target_; true when it is there at once.
  bool toFrameBefore();
  // target_ is reached: shows it and goes on back while the key is held.
  void arrived();
  void standAtOldest();
  void finish();

  Program& program_;
  SnapshotPoint& point_;
  RewindTap& tap_;
  std::string offBecause_;
  bool offSaid_ = false;
  Hooks hooks_;
  player::RewindRing ring_{kSpan};
  std::deque<Kept> kept_;  // the ring's states, oldest first
  Snapshot snapshot_;
  // While rewinding: the frame the program is being taken to, and the moment of the frame
  // shown last (the next is shown that long after it as they were played apart).
  bool rewinding_ = false, moved_ = false;
  std::int64_t target_ = 0;
  EmuTime laterAt_ = 0;
};

// Keeps the program as it is in `ring`, as the state of frame `frame` at the program's moment,
// its bytes written over the ring's newest without a copy of their own; `snapshot` is a buffer
// to use again. Only where a snapshot may be taken.
void keepFrame(Program& program, std::int64_t frame, Snapshot& snapshot, player::RewindRing& ring);

}  // namespace hux
