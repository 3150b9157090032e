#pragma once
// Snapshots of the program in files: taken by this game's version on the data it plays, and
// refused with the reason when they were not.

#include <optional>
#include <string>

#include "platform/player/snapshot_file.h"
#include "program/snapshot.h"

namespace hux {

// The header the program's snapshots carry: the game's version and the digest of its data.
player::SnapshotFileHeader snapshotHeader(Program& program);

// Writes `snapshot` to `path` in one step; why not, beginning with the path.
std::optional<std::string> saveSnapshotFile(const std::string& path,
                                            const player::SnapshotFileHeader& header,
                                            const Snapshot& snapshot);

struct LoadedSnapshot {
  std::optional<Snapshot> snapshot;
  std::string why;          // "PATH: reason" when there is none
  bool unreadable = false;  // the file could not be read at all, as against refused
};
// The snapshot in the file at `path`, when it is one this game took on this data.
LoadedSnapshot loadSnapshotFile(const std::string& path, const player::SnapshotFileHeader& header);

}  // namespace hux
