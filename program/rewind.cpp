#include "program/rewind.h"

namespace hux {

EmuTime RewindTap::idle(EmuTime from, EmuTime until, std::vector<InputEvent>& events) {
  if (replaying_) {
    if (replayAt_ < base_ + answers_.size()) {
      const Answer& a = answers_[static_cast<std::size_t>(replayAt_ - base_)];
      if (a.from == from && a.until == until) {
        ++replayAt_;
        events.insert(events.end(), a.events.begin(), a.events.end());
        return a.reached;
      }
    }
    // Not what the program asked before: the real host answers from here on.
    diverged_ = true;
    goLive();
  }
  const std::size_t first = events.size();
  const EmuTime reached = host_.idle(from, until, events);
  if (keeping_) {
    if (answers_.size() == kMostAnswers) {
      forgetAll();
      lost_ = true;
    }
    answers_.push_back({from, until, reached,
                        std::vector<InputEvent>(events.begin() + static_cast<std::ptrdiff_t>(first),
                                                events.end())});
  }
  return reached;
}

void RewindTap::present(EmuTime at, const std::uint8_t* pixels, const std::uint8_t* dac,
                        const ScreenRect& changed) {
  if (!replaying_) host_.present(at, pixels, dac, changed);
}

void RewindTap::videoMode(EmuTime at, std::uint8_t mode) {
  if (!replaying_) host_.videoMode(at, mode);
}

void RewindTap::speaker(EmuTime at, std::uint32_t divisor) {
  if (!replaying_) host_.speaker(at, divisor);
}

void RewindTap::textLine(std::string_view line, bool error) {
  if (!replaying_) host_.textLine(line, error);
}

std::size_t RewindTap::memoryBytes() const {
  std::size_t bytes = answers_.size() * sizeof(Answer);
  for (const Answer& a : answers_) bytes += a.events.capacity() * sizeof(InputEvent);
  return bytes;
}

void RewindTap::setKeeping(bool on) {
  keeping_ = on;
  if (!on) forgetAll();
}

void RewindTap::replayFrom(std::uint64_t position) {
  replaying_ = true;
  diverged_ = false;
  replayAt_ = position;
}

void RewindTap::goLive() {
  if (!replaying_) return;
  replaying_ = false;
  const std::uint64_t end = base_ + answers_.size();
  if (replayAt_ < base_) {
    forgetAll();
  } else if (replayAt_ < end) {
    answers_.resize(static_cast<std::size_t>(replayAt_ - base_));
  }
}

void RewindTap::forgetBefore(std::uint64_t position) {
  while (base_ < position && !answers_.empty()) {
    answers_.pop_front();
    ++base_;
  }
}

void RewindTap::forgetAll() {
  base_ += answers_.size();
  answers_.clear();
}

Rewind::Rewind(Program& program, SnapshotPoint& point, RewindTap& tap, std::string offBecause,
               Hooks hooks)
    : program_(program),
      point_(point),
      tap_(tap),
      offBecause_(std::move(offBecause)),
      hooks_(std::move(hooks)) {
  tap_.setKeeping(offBecause_.empty());
}

void Rewind::pressed() {
  if (offBecause_.empty() || offSaid_) return;
  hooks_.note(offBecause_);
  offSaid_ = true;
}

void Rewind::clear() {
  // A state loaded on the way back ends the rewind there.
  rewinding_ = false;
  tap_.goLive();
  ring_.clear();
  kept_.clear();
  tap_.forgetAll();
}

void Rewind::atFrame() {
  if (!offBecause_.empty()) return;
  if (rewinding_) {
    if (tap_.diverged() || point_.frames() > target_) {
      // It went another way than it went before (never seen): it plays on from here.
      finish();
    } else if (point_.frames() == target_) {
      arrived();
    }
    return;
  }
  if (tap_.lostAnswers()) clear();
  if (hooks_.held() && !kept_.empty()) {
    rewinding_ = true;
    moved_ = false;
    target_ = point_.frames();
    laterAt_ = program_.pc.now();
    if (toFrameBefore()) {
      arrived();
    } else if (!tap_.replaying()) {
      standAtOldest();
    }
    return;
  }
  keep();
}

namespace {

// The snapshot's bytes written straight over the ring's newest state.
class RingSink final : public SnapshotSink {
 public:
  explicit RingSink(player::RewindRing& ring) : ring_(ring) {}
  void put(const std::uint8_t* bytes, std::size_t n) override { ring_.write(bytes, n); }

 private:
  player::RewindRing& ring_;
};

}  // namespace

void keepFrame(Program& program, std::int64_t frame, Snapshot& snapshot, player::RewindRing& ring) {
  RingSink sink(ring);
  ring.beginState();
  encodeProgram(program, frame, snapshot, sink);
  ring.endState(program.pc.now());
}

void Rewind::keep() {
  const std::int64_t frame = point_.frames();
  if (!kept_.empty() && frame - kept_.back().frame < kKeyEvery) return;
  keepFrame(program_, frame, snapshot_, ring_);
  kept_.push_back({frame, tap_.position()});
  while (kept_.size() > ring_.states()) kept_.pop_front();
  tap_.forgetBefore(kept_.front().position);
}

bool Rewind::toFrameBefore() {
  if (kept_.empty()) return false;
  const std::int64_t want = target_ - 1;
  while (kept_.back().frame > want && ring_.canStepBack()) {
    ring_.stepBack();
    kept_.pop_back();
  }
  if (kept_.back().frame > want) return false;
  // The host is shown the frame wanted when it is reached, not the one kept before it.
  tap_.replayFrom(kept_.back().position);
  DecodedSnapshot decoded = decodeSnapshot(ring_.newest());
  // Every state in the ring was taken from this very program a moment ago.
  if (!decoded.snapshot || restoreSnapshot(program_, *decoded.snapshot)) {
    tap_.goLive();
    clear();
    return false;
  }
  point_.resumeAt(decoded.snapshot->frame);
  moved_ = true;
  target_ = want;
  return kept_.back().frame == want;
}

void Rewind::arrived() {
  for (;;) {
    // The frame is shown as it was, and stands as long as it stood when played.
    tap_.goLive();
    program_.pc.showHostAgain();
    const EmuTime at = program_.pc.now();
    if (!hooks_.standFor(laterAt_ - at)) break;
    laterAt_ = at;
    if (toFrameBefore()) continue;
    if (!tap_.replaying()) standAtOldest();
    return;  // else the frames up to it are played again first
  }
  finish();
}

void Rewind::standAtOldest() {
  // At the oldest frame kept: it stays up until the key is let go.
  tap_.goLive();
  while (hooks_.standFor(50 * kNsPerMs)) {
  }
  finish();
}

void Rewind::finish() {
  rewinding_ = false;
  tap_.goLive();
  if (moved_) hooks_.restored(program_.pc.now());
}

}  // namespace hux
