/*
 * Joins the snapshot encoding to the player's file format. Saving encodes the whole snapshot in
 * memory before anything is written, and loading decodes only the bytes that readSnapshotFile
 * returned for the given header.
 */
#include "program/snapshot_files.h"

namespace hux {

player::SnapshotFileHeader snapshotHeader(Program& program) {
  return {Game::kVersion, dataDigest(program)};
}

std::optional<std::string> saveSnapshotFile(const std::string& path,
                                            const player::SnapshotFileHeader& header,
                                            const Snapshot& snapshot) {
  std::vector<std::uint8_t> bytes;
  encodeSnapshot(snapshot, bytes);
  return player::writeSnapshotFile(path, header, bytes);
}

LoadedSnapshot loadSnapshotFile(const std::string& path, const player::SnapshotFileHeader& header) {
  player::StateRead read = player::readSnapshotFile(path, header);
  if (!read.state) {
    return {std::nullopt, read.why, read.unreadable};
  }
  DecodedSnapshot decoded = decodeSnapshot(*read.state);
  // A file that was read but does not decode leaves `unreadable` at its default false, so a caller
  // can tell it from a failed read.
  if (!decoded.snapshot) return {std::nullopt, path + ": is damaged: " + decoded.error};
  return {std::move(decoded.snapshot), ""};
}

}  // namespace hux
