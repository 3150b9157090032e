/*
 * Writes quick saves to files on a background thread, one at a time, and reads the newest back.
 * save() picks the path and encodes the snapshot before the thread starts, so the writer works on
 * bytes of its own. save() and newest() join the writer before they use the shelf, which it
 * prunes.
 */
#include "program/shelf_store.h"

#include <memory>
#include <utility>
#include <vector>

namespace hux {

ShelfStore::ShelfStore(Program& program, player::StateShelf shelf,
                       std::function<std::int64_t()> unixMs)
    : program_(program), shelf_(std::move(shelf)), unixMs_(std::move(unixMs)) {}

ShelfStore::~ShelfStore() {
  if (writer_.joinable()) writer_.join();
}

const player::SnapshotFileHeader& ShelfStore::header() {
  // The data's digest reads every data file: once is enough.
  if (!header_) header_ = snapshotHeader(program_);
  return *header_;
}

std::optional<std::string> ShelfStore::save(const Snapshot& snapshot) {
  // One file at a time: the one before is written whole first.
  if (writer_.joinable()) writer_.join();
  std::string why;
  const std::string path = shelf_.newPath(unixMs_(), why);
  if (path.empty()) return why;
  auto bytes = std::make_shared<std::vector<std::uint8_t>>();
  encodeSnapshot(snapshot, *bytes);
  written_ = false;
  // header() runs here, on the caller's thread, as it may read the data files through the program;
  // the writer gets a copy.
  writer_ = std::thread([this, path, bytes, header = header()] {
    writeProblem_ = player::writeSnapshotFile(path, header, *bytes).value_or("");
    if (writeProblem_.empty()) shelf_.prune();
    written_ = true;
  });
  return std::nullopt;
}

std::optional<std::string> ShelfStore::laterProblem(bool wait) {
  // Without `wait`, written_ lets this return at once while the file is being written;
  // writeProblem_ is read only after the join.
  if (!writer_.joinable() || (!wait && !written_)) return std::nullopt;
  writer_.join();
  if (writeProblem_.empty()) return std::nullopt;
  return std::exchange(writeProblem_, {});
}

StoredState ShelfStore::newest() {
  if (writer_.joinable()) writer_.join();
  std::optional<std::string> path = shelf_.newest();
  if (!path) return {};
  LoadedSnapshot loaded = loadSnapshotFile(*path, header());
  return {std::move(loaded.snapshot), std::move(loaded.why), *path};
}

}  // namespace hux
