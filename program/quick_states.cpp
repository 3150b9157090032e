/*
 * A key only sets a flag; atFrame, at the start of a frame of play, does the saving and loading
 * through the store. A problem the store reports late is looked for at each frame, and again
 * before a new save or load. Problems go out in full through one hook and as a short note through
 * another.
 */
#include "program/quick_states.h"

namespace hux {

QuickStates::QuickStates(Program& program, SnapshotPoint& point, StateStore& store,
                         std::string offBecause, Hooks hooks)
    : program_(program),
      point_(point),
      store_(store),
      offBecause_(std::move(offBecause)),
      hooks_(std::move(hooks)) {}

void QuickStates::askSave() {
  ask(saveAsked_, "Saved when play goes on");
}

void QuickStates::askLoad() {
  ask(loadAsked_, "Loaded when play goes on");
}

void QuickStates::ask(bool& pending, const char* later) {
  if (!offBecause_.empty()) {
    // Later presses are swallowed in silence.
    if (!offSaid_) hooks_.note(offBecause_);
    offSaid_ = true;
    return;
  }
  pending = true;
  if (auto where = point_.notInPlay()) hooks_.note(std::string(later) + ": not in " + *where);
}

bool QuickStates::atFrame() {
  // Without waiting, so a write still going on does not hold up the frame.
  tellLaterProblem(false);
  // Both asked within one frame: the save first, so that the load finds it the newest.
  if (saveAsked_) save();
  return loadAsked_ && load();
}

void QuickStates::tellLaterProblem(bool wait) {
  if (auto why = store_.laterProblem(wait)) {
    hooks_.problem(*why);
    hooks_.note("Not saved: see " + hooks_.problemsShown);
  }
}

void QuickStates::save() {
  // Cleared first, so a failed save is not tried again every frame.
  saveAsked_ = false;
  tellLaterProblem(true);
  takeSnapshot(program_, point_.frames(), snapshot_);
  if (auto why = store_.save(snapshot_)) {
    hooks_.problem(*why);
    hooks_.note("Not saved: see " + hooks_.problemsShown);
    return;
  }
  hooks_.note("Saved");
}

bool QuickStates::load() {
  loadAsked_ = false;
  // The newest save is the one still being written, if there is one.
  tellLaterProblem(true);
  StoredState stored = store_.newest();
  // No snapshot and no reason means an empty store; a reason alone is a failure to tell.
  if (!stored.snapshot && stored.why.empty()) {
    hooks_.note("Nothing to load");
    return false;
  }
  std::optional<std::string> why;
  if (!stored.snapshot) {
    why = stored.why;
  } else if (auto refused = restoreSnapshot(program_, *stored.snapshot)) {
    why = stored.name + ": cannot be restored: " + *refused;
  }
  if (why) {
    hooks_.problem(*why);
    hooks_.note("Not loaded: see " + hooks_.problemsShown);
    return false;
  }
  point_.resumeAt(stored.snapshot->frame);
  // Comes after the restore, so now() already reads the restored clock.
  hooks_.restored(program_.pc.now());
  hooks_.note("Loaded");
  return true;
}

}  // namespace hux
