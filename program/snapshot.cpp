/*
 * Copies a program's state into a Snapshot and back, digests its data files, and follows the
 * game's frame hooks to know when a snapshot may be taken. Restoring gathers the refusals first
 * and changes the program only once they have passed. SnapshotPoint also counts the frames, and
 * resumeAt() sets that count again after a restore.
 */
#include "program/snapshot.h"

#include "game/data_files.h"

namespace hux {

namespace {

void takeAllButThePc(Program& program, std::int64_t frame, Snapshot& snapshot) {
  program.runtime.save(snapshot.runtime);
  snapshot.display = program.display.save();
  program.game.save(snapshot.game);
  snapshot.frame = frame;
}

}  // namespace

void takeSnapshot(Program& program, std::int64_t frame, Snapshot& snapshot) {
  program.pc.save(snapshot.pc);
  takeAllButThePc(program, frame, snapshot);
}

void takeSnapshotAllButMemories(Program& program, std::int64_t frame, Snapshot& snapshot) {
  program.pc.saveAllButMemories(snapshot.pc);
  takeAllButThePc(program, frame, snapshot);
}

std::optional<std::string> restoreSnapshot(Program& program, const Snapshot& snapshot) {
  // The places the display and the game name are checked against the heap's size, which the
  // PC's own check then holds to; only then does anything change.
  if (snapshot.pc.heap.capacity != program.pc.heap().capacity()) {
    return "a heap of " + std::to_string(snapshot.pc.heap.capacity) + " bytes, not " +
           std::to_string(program.pc.heap().capacity());
  }
  if (auto why = program.display.refusal(snapshot.display)) return why;
  if (auto why = program.game.refusal(snapshot.game)) return why;
  // The last step that can refuse: the restores after it report nothing, so a check that may fail
  // has to come before them.
  if (auto why = program.pc.restore(snapshot.pc)) return why;
  program.runtime.restore(snapshot.runtime);
  program.display.restore(snapshot.display);
  program.game.restore(snapshot.game);
  return std::nullopt;
}

std::uint64_t dataDigest(Program& program) {
  // FNV-1a, 64 bits, over each name, its length and its bytes.
  std::uint64_t h = 14695981039346656037ull;
  auto mix = [&h](const void* data, std::size_t n) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  };
  std::vector<std::uint8_t> bytes;
  for (const DataFile& file : kDataFiles) {
    std::string_view name(file.name);
    // The extra byte is the name's closing zero, so the names must be zero-terminated.
    mix(name.data(), name.size() + 1);
    std::unique_ptr<OpenFile> f = program.pc.files().fileSystem().open(name);
    // All ones stands for a file that is not there, which keeps it apart from an empty one of size
    // 0.
    std::uint64_t size = f ? f->size().value_or(0) : ~std::uint64_t{0};
    mix(&size, sizeof size);
    if (!f) continue;
    bytes.resize(static_cast<std::size_t>(size));
    std::size_t n = f->read(bytes.data(), bytes.size());
    mix(bytes.data(), n);
  }
  return h;
}

SnapshotPoint::SnapshotPoint(Program& program) : program_(program) {
  Game& game = program.game;
  auto before = game.beforeFrame;
  auto after = game.afterFrame;
  // The hooks hold `this`, so this object must live as long as the game may call them.
  game.beforeFrame = [this, before] {
    phase_ = Phase::frame;
    if (atFrame) atFrame();
    if (before) before();
  };
  game.afterFrame = [this, after] {
    // Counted before the earlier hook runs: in the first frame atFrame sees frames() at 0 and
    // `after` sees 1.
    ++frames_;
    phase_ = program_.game.world.roomDone ? Phase::leavingRoom : Phase::betweenFrames;
    if (after) after();
  };
}

std::optional<std::string> SnapshotPoint::notInPlay() const {
  const World& w = program_.game.world;
  switch (phase_) {
    case Phase::intro:
      return "the intro";
    case Phase::frame:
    case Phase::betweenFrames:
      return std::nullopt;
    case Phase::leavingRoom:
      // Asked before gameWon, so with no lives left the answer is the question even if both hold.
      if (w.hero.lives <= 0) return "the question";
      if (w.gameWon) return "the win";
      return "the next room being drawn";
  }
  return std::nullopt;
}

}  // namespace hux
