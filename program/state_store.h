#pragma once
// Where a host keeps its quick saves: the newest few states of the program, however the host
// stores them (files in a folder on the desktop, the browser's database in a page).

#include <optional>
#include <string>

#include "program/snapshot.h"

namespace hux {

// The newest state kept, or why it cannot be had; neither when none is kept.
struct StoredState {
  std::optional<Snapshot> snapshot;
  std::string why;
  // What the state is called where it is kept (a file's path), for the lines that say why.
  std::string name;
};

class StateStore {
 public:
  virtual ~StateStore() = default;
  // Keeps `snapshot` as the newest state, letting go of the oldest past the few kept. Why not,
  // in full, when it cannot; then the states kept are as they were.
  virtual std::optional<std::string> save(const Snapshot& snapshot) = 0;
  // The problem of a save the store went on with after save() returned (writing it out), once
  // that is over, waiting for it with `wait`; nothing while it goes on, or when it went well.
  virtual std::optional<std::string> laterProblem(bool wait) {
    (void)wait;
    return std::nullopt;
  }
  // The newest state kept, when it is one this game took on this data; else why not.
  virtual StoredState newest() = 0;
};

}  // namespace hux
