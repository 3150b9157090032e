#pragma once
// Files of snapshots: a header that says what took it, the state compressed, and a checksum.
//
//   offset 0   8 bytes  "HUXSTATE"
//   8          2        the format, 1
//   10         1 + n    the game's version: its length, then its characters
//              8        a digest of the data files the game was playing on
//              4        the state's length
//              4        the compressed state's length, then its bytes (zlib)
//   end - 4    4        CRC-32 of every byte before it
//
// Numbers are little-endian. A file is written whole under a temporary name, flushed to the
// disk and then renamed over the old one, so a state on disk is always a whole one.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace hux::player {

inline constexpr std::uint16_t kSnapshotFormat = 1;
// Larger files are refused unread: no state of the game comes near.
inline constexpr std::size_t kMaxSnapshotFileBytes = 64u << 20;
inline constexpr std::size_t kMaxStateBytes = 64u << 20;

struct SnapshotFileHeader {
  std::string gameVersion;  // up to 255 characters
  std::uint64_t dataDigest = 0;
};

// A state read from a file, or why there is none.
struct StateRead {
  std::optional<std::vector<std::uint8_t>> state;
  std::string why;
  bool unreadable = false;  // the file could not be read at all, as against refused
};

// The bytes of a file holding `state`.
std::vector<std::uint8_t> snapshotFileBytes(const SnapshotFileHeader& header,
                                            std::span<const std::uint8_t> state);
// The state in `file`, when it is a whole file of this format taken by `expected`'s game
// version on data of `expected`'s digest; else why not ("is not a state of the game", "is
// damaged", "was saved by version 0.9", "was saved with other data files" and the like). Reads
// nothing outside `file`, whatever it holds.
StateRead parseSnapshotFile(std::span<const std::uint8_t> file, const SnapshotFileHeader& expected);
// The same for the file at `path`; `why` then begins with the path.
StateRead readSnapshotFile(const std::string& path, const SnapshotFileHeader& expected);
// Writes `state` to `path` in one step: a temporary file beside it, flushed, renamed over it.
// Why it could not, beginning with the path, and then nothing at `path` has changed.
std::optional<std::string> writeSnapshotFile(const std::string& path,
                                             const SnapshotFileHeader& header,
                                             std::span<const std::uint8_t> state);

}  // namespace hux::player
