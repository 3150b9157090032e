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

void Rewind::keep() {
  takeSnapshot(program_, point_.frames(), snapshot_);
  encodeSnapshot(snapshot_, bytes_);
  ring_.push(program_.pc.now(), bytes_);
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
