#include "program/quick_states.h"

namespace hux {

QuickStates::QuickStates(Program& program, SnapshotPoint& point, player::StateShelf shelf,
                         std::string offBecause, Hooks hooks)
    : program_(program),
      point_(point),
      shelf_(std::move(shelf)),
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
    if (!offSaid_) hooks_.note(offBecause_);
    offSaid_ = true;
    return;
  }
  pending = true;
  if (auto where = point_.notInPlay()) hooks_.note(std::string(later) + ": not in " + *where);
}

bool QuickStates::atFrame() {
  // Both asked within one frame: the save first, so that the load finds it the newest.
  if (saveAsked_) save();
  return loadAsked_ && load();
}

void QuickStates::save() {
  saveAsked_ = false;
  if (!header_) header_ = snapshotHeader(program_);
  takeSnapshot(program_, point_.frames(), snapshot_);
  std::string why;
  std::string path = shelf_.newPath(hooks_.unixMs(), why);
  if (path.empty() || (why = saveSnapshotFile(path, *header_, snapshot_).value_or("")) != "") {
    hooks_.problem(why);
    hooks_.note("Not saved: see the terminal");
    return;
  }
  shelf_.prune();
  hooks_.note("Saved");
}

bool QuickStates::load() {
  loadAsked_ = false;
  std::optional<std::string> newest = shelf_.newest();
  if (!newest) {
    hooks_.note("Nothing to load");
    return false;
  }
  if (!header_) header_ = snapshotHeader(program_);
  LoadedSnapshot loaded = loadSnapshotFile(*newest, *header_);
  if (!loaded.snapshot) {
    hooks_.problem(loaded.why);
    hooks_.note("Not loaded: see the terminal");
    return false;
  }
  if (auto why = restoreSnapshot(program_, *loaded.snapshot)) {
    hooks_.problem(*newest + ": cannot be restored: " + *why);
    hooks_.note("Not loaded: see the terminal");
    return false;
  }
  point_.resumeAt(loaded.snapshot->frame);
  hooks_.restored(program_.pc.now());
  hooks_.note("Loaded");
  return true;
}

}  // namespace hux
