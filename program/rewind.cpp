#include "program/rewind.h"

namespace hux {

Rewind::Rewind(Program& program, SnapshotPoint& point, std::string offBecause, Hooks hooks)
    : program_(program),
      point_(point),
      offBecause_(std::move(offBecause)),
      hooks_(std::move(hooks)) {}

void Rewind::pressed() {
  if (offBecause_.empty() || offSaid_) return;
  hooks_.note(offBecause_);
  offSaid_ = true;
}

void Rewind::atFrame() {
  if (!offBecause_.empty()) return;
  keep();
  if (hooks_.held()) rewind();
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
  keepFrame(program_, point_.frames(), snapshot_, ring_);
}

void Rewind::rewind() {
  bool moved = false;
  for (;;) {
    if (!ring_.canStepBack()) {
      // At the oldest frame kept: it stays up until the key is let go.
      if (!hooks_.standFor(50 * kNsPerMs)) break;
      continue;
    }
    EmuTime later = ring_.newestAt();
    ring_.stepBack();
    DecodedSnapshot decoded = decodeSnapshot(ring_.newest());
    // Every state in the ring was taken from this very program a moment ago.
    if (!decoded.snapshot || restoreSnapshot(program_, *decoded.snapshot)) break;
    point_.resumeAt(decoded.snapshot->frame);
    moved = true;
    if (!hooks_.standFor(later - ring_.newestAt())) break;
  }
  if (moved) hooks_.restored(program_.pc.now());
}

}  // namespace hux
