#include "program/quick_states.h"

#include <memory>

namespace hux {

QuickStates::QuickStates(Program& program, SnapshotPoint& point, player::StateShelf shelf,
                         std::string offBecause, Hooks hooks)
    : program_(program),
      point_(point),
      shelf_(std::move(shelf)),
      offBecause_(std::move(offBecause)),
      hooks_(std::move(hooks)) {}

QuickStates::~QuickStates() {
  if (writer_.joinable()) writer_.join();
}

void QuickStates::finishWriting() {
  if (!writer_.joinable()) return;
  writer_.join();
  if (writeProblem_.empty()) return;
  hooks_.problem(writeProblem_);
  hooks_.note("Not saved: see the terminal");
  writeProblem_.clear();
}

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
  if (written_.exchange(false)) finishWriting();
  // Both asked within one frame: the save first, so that the load finds it the newest.
  if (saveAsked_) save();
  return loadAsked_ && load();
}

void QuickStates::save() {
  saveAsked_ = false;
  finishWriting();
  if (!header_) header_ = snapshotHeader(program_);
  takeSnapshot(program_, point_.frames(), snapshot_);
  std::string why;
  std::string path = shelf_.newPath(hooks_.unixMs(), why);
  if (path.empty()) {
    hooks_.problem(why);
    hooks_.note("Not saved: see the terminal");
    return;
  }
  auto bytes = std::make_shared<std::vector<std::uint8_t>>();
  encodeSnapshot(snapshot_, *bytes);
  writer_ = std::thread([this, path, bytes, header = *header_] {
    writeProblem_ = player::writeSnapshotFile(path, header, *bytes).value_or("");
    if (writeProblem_.empty()) shelf_.prune();
    written_ = true;
  });
  hooks_.note("Saved");
}

bool QuickStates::load() {
  loadAsked_ = false;
  // The newest save is the one still being written, if there is one.
  finishWriting();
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
