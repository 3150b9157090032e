#pragma once
// Quick saves as files in the folder of states (StateShelf), each in the snapshot file format.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/player/state_shelf.h"
#include "program/snapshot_files.h"
#include "program/state_store.h"

namespace hux {

class ShelfStore : public StateStore {
 public:
  // `unixMs`: the desktop's time in milliseconds since 1970, for the names of the files.
  ShelfStore(Program& program, player::StateShelf shelf, std::function<std::int64_t()> unixMs);

  // A new file, the newest, and the oldest past StateShelf::kKept removed; why not, beginning
  // with the path.
  std::optional<std::string> save(const Snapshot& snapshot) override;
  // The newest file's state; why not, beginning with its path.
  StoredState newest() override;

 private:
  const player::SnapshotFileHeader& header();

  Program& program_;
  player::StateShelf shelf_;
  std::function<std::int64_t()> unixMs_;
  std::optional<player::SnapshotFileHeader> header_;
};

}  // namespace hux
