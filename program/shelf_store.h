#pragma once
// Quick saves as files in the folder of states (StateShelf), each in the snapshot file format.

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "platform/player/state_shelf.h"
#include "program/snapshot_files.h"
#include "program/state_store.h"

namespace hux {

class ShelfStore : public StateStore {
 public:
  // `unixMs`: the desktop's time in milliseconds since 1970, for the names of the files.
  ShelfStore(Program& program, player::StateShelf shelf, std::function<std::int64_t()> unixMs);
  // Waits for a save still being written.
  ~ShelfStore() override;
  ShelfStore(const ShelfStore&) = delete;
  ShelfStore& operator=(const ShelfStore&) = delete;

  // A new file, the newest, and the oldest past StateShelf::kKept removed. The file is written
  // on a thread of its own (flushing a file to the disk may take a second, which play does not
  // wait for): why it could not be is laterProblem()'s, beginning with the path; why there is
  // no path for it is said at once.
  std::optional<std::string> save(const Snapshot& snapshot) override;
  std::optional<std::string> laterProblem(bool wait) override;
  // The newest file's state; why not, beginning with its path.
  StoredState newest() override;

 private:
  const player::SnapshotFileHeader& header();

  Program& program_;
  player::StateShelf shelf_;
  std::function<std::int64_t()> unixMs_;
  std::optional<player::SnapshotFileHeader> header_;
  std::thread writer_;
  std::atomic<bool> written_{false};
  std::string writeProblem_;  // the writer's, read once it has ended
};

}  // namespace hux
