#pragma once
// Snapshots of the whole program: everything its future depends on at the start of a frame of
// the room loop, as plain data. Restored into a program built on the same data and given the
// same keys at the same moments, a snapshot plays the very frames, pictures and tones the
// program it was taken from would have played.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "program/program.h"

namespace hux {

struct Snapshot {
  PcState pc;
  RuntimeState runtime;
  DisplayState display;
  GameState game;
  // Frames of the room loop played before the one this snapshot begins.
  std::int64_t frame = 0;
  bool operator==(const Snapshot&) const = default;
};

// The program as it is, into `snapshot` (whose buffers are reused, so that a snapshot taken
// again and again allocates nothing). Only right where the room loop begins a frame (in
// beforeFrame): anywhere else the program's future also lies on its stack.
void takeSnapshot(Program& program, std::int64_t frame, Snapshot& snapshot);
// The same with the PC's memories left empty (see Pc::saveAllButMemories).
void takeSnapshotAllButMemories(Program& program, std::int64_t frame, Snapshot& snapshot);
// Makes the program `snapshot`; Game::resume() then plays on from its frame. When it cannot be
// this program's (another heap, a file that cannot be opened again, a block or room that does
// not exist) it says why and nothing is changed.
std::optional<std::string> restoreSnapshot(Program& program, const Snapshot& snapshot);

// The snapshot as bytes, and back. decodeSnapshot reads only inside `bytes` whatever they hold,
// and says what is wrong with bytes that are no snapshot.
void encodeSnapshot(const Snapshot& snapshot, std::vector<std::uint8_t>& bytes);
// The same bytes, handed in order to a sink of one's own, a part at a time.
class SnapshotSink {
 public:
  virtual void put(const std::uint8_t* bytes, std::size_t n) = 0;

 protected:
  ~SnapshotSink() = default;
};
void encodeSnapshot(const Snapshot& snapshot, SnapshotSink& sink);
// The program's snapshot, as takeSnapshot() would take it, handed to `sink` as encodeSnapshot()
// would hand it over, with the memories and screens read where they lie instead of copied
// first; `scratch` holds the rest between calls. Only where takeSnapshot() may be called.
void encodeProgram(Program& program, std::int64_t frame, Snapshot& scratch, SnapshotSink& sink);
void encodeProgram(Program& program, std::int64_t frame, Snapshot& scratch,
                   std::vector<std::uint8_t>& bytes);
struct DecodedSnapshot {
  std::optional<Snapshot> snapshot;
  std::string error;  // when there is none
};
DecodedSnapshot decodeSnapshot(std::span<const std::uint8_t> bytes);

// A digest of the data files the program reads (every file of the game's list, by its name in
// the program's file system, and whether it is there): a snapshot plays the same only on the
// same files.
std::uint64_t dataDigest(Program& program);

// Where snapshots can be taken: the start of each frame of play. Chained onto the game's
// beforeFrame and afterFrame as they are when it is made, so make it after the hooks of a tool.
class SnapshotPoint {
 public:
  explicit SnapshotPoint(Program& program);
  SnapshotPoint(const SnapshotPoint&) = delete;
  SnapshotPoint& operator=(const SnapshotPoint&) = delete;

  // Called at the start of every frame of play, where a snapshot may be taken.
  std::function<void()> atFrame;

  // Frames of the room loop played so far.
  std::int64_t frames() const { return frames_; }
  // Continues counting from a restored snapshot's frame.
  void resumeAt(std::int64_t frame) { frames_ = frame; }
  // Why a snapshot cannot be taken where the program is now ("the intro", "the question", "the
  // win", "the next room being drawn"), or empty while it plays a room: a snapshot asked for
  // now is taken at the start of the next frame of play.
  std::optional<std::string> notInPlay() const;

 private:
  enum class Phase : std::uint8_t { intro, frame, betweenFrames, leavingRoom };
  Program& program_;
  Phase phase_ = Phase::intro;
  std::int64_t frames_ = 0;
};

}  // namespace hux
