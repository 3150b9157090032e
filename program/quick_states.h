#pragma once
// Quick save and quick load on a real-time host: a key asks, and at the start of the next frame
// of play the program is saved as the newest state of the host's store, or restored from it. A
// demo being recorded or played turns both off: its keys would no longer replay the game.

#include <functional>
#include <string>

#include "program/snapshot.h"
#include "program/state_store.h"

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
    // Where the player finds the problem's line, for the note that points there.
    std::string problemsShown = "the terminal";
  };

  // `offBecause`, when not empty, is said (once, at the first key) instead of saving or
  // loading.
  QuickStates(Program& program, SnapshotPoint& point, StateStore& store, std::string offBecause,
              Hooks hooks);

  // A save, or a load, at the start of the next frame of play. Asked for outside play (the
  // intro, the question, the win) the note says it waits for play.
  void askSave();
  void askLoad();
  // At the start of each frame of play: saves or loads as asked. Whether it loaded a state.
  // The problem of a save the store went on writing after the frame it was taken at is told
  // at a later frame.
  bool atFrame();

 private:
  void ask(bool& pending, const char* what);
  void save();
  bool load();
  // Tells the problem of a save written on since, once it is over (waiting for it: `wait`).
  void tellLaterProblem(bool wait);

  Program& program_;
  SnapshotPoint& point_;
  StateStore& store_;
  std::string offBecause_;
  bool offSaid_ = false;
  Hooks hooks_;
  bool saveAsked_ = false, loadAsked_ = false;
  Snapshot snapshot_;
};

}  // namespace hux
