#include "program/shelf_store.h"

namespace hux {

ShelfStore::ShelfStore(Program& program, player::StateShelf shelf,
                       std::function<std::int64_t()> unixMs)
    : program_(program), shelf_(std::move(shelf)), unixMs_(std::move(unixMs)) {}

const player::SnapshotFileHeader& ShelfStore::header() {
  // The data's digest reads every data file: once is enough.
  if (!header_) header_ = snapshotHeader(program_);
  return *header_;
}

std::optional<std::string> ShelfStore::save(const Snapshot& snapshot) {
  std::string why;
  const std::string path = shelf_.newPath(unixMs_(), why);
  if (path.empty()) return why;
  if (auto failed = saveSnapshotFile(path, header(), snapshot)) return failed;
  shelf_.prune();
  return std::nullopt;
}

StoredState ShelfStore::newest() {
  std::optional<std::string> path = shelf_.newest();
  if (!path) return {};
  LoadedSnapshot loaded = loadSnapshotFile(*path, header());
  return {std::move(loaded.snapshot), std::move(loaded.why), *path};
}

}  // namespace hux
