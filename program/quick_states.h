#pragma once
// Quick save and quick load on a real-time host: a key asks, and at the start of the next frame
// of play the program is saved to the newest file of the states folder, or restored from it. A
// demo being recorded or played turns both off: its keys would no longer replay the game.

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/player/state_shelf.h"
#include "program/snapshot.h"
#include "program/snapshot_files.h"

namespace hux {

class QuickStates {
 public:
  struct Hooks {
    // A line for the player over the picture: "Saved", "Loaded", "Nothing to load", ...
    std::function<void(const std::string&)> note;
    // A line for the terminal: why a state could not be saved or loaded, in full.
    std::function<void(const std::string&)> problem;
    // The program was restored: its clock now reads `at`.
    std::function<void(EmuTime at)> restored;
    // The desktop's time in milliseconds since 1970, for the names of the files.
    std::function<std::int64_t()> unixMs;
  };

  // `offBecause`, when not empty, is said (once, at the first key) instead of saving or
  // loading.
  QuickStates(Program& program, SnapshotPoint& point, player::StateShelf shelf,
              std::string offBecause, Hooks hooks);
  // Waits for a save still being written.
  ~QuickStates();
  QuickStates(const QuickStates&) = delete;
  QuickStates& operator=(const QuickStates&) = delete;

  // A save, or a load, at the start of the next frame of play. Asked for outside play (the
  // intro, the question, the win) the note says it waits for play.
  void askSave();
  void askLoad();
  // At the start of each frame of play: saves or loads as asked. Whether it loaded a state. A
  // save is taken there and written to its file on a thread of its own (flushing a file to
  // the disk may take a second, which play does not wait for); the problem of a save that
  // could not be written is told at a later frame.
  bool atFrame();

 private:
  void ask(bool& pending, const char* what);
  void save();
  bool load();
  // Waits for the save being written, and tells its problem if it had one.
  void finishWriting();

  Program& program_;
  SnapshotPoint& point_;
  player::StateShelf shelf_;
  std::string offBecause_;
  bool offSaid_ = false;
  Hooks hooks_;
  std::optional<player::SnapshotFileHeader> header_;
  bool saveAsked_ = false, loadAsked_ = false;
  Snapshot snapshot_;
  std::thread writer_;
  std::atomic<bool> written_{false};
  std::string writeProblem_;  // the writer's, read once it has ended
};

}  // namespace hux
