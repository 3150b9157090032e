/*
 * Packs a state of play into the bytes of a file and unpacks it again, refusing what does not
 * match. snapshotFileBytes() appends the fields in the order in which parseSnapshotFile() takes
 * them through a Cursor, so the two must change together. readSnapshotFile() and
 * writeSnapshotFile() put the disk around that pair. Reading answers with a StateRead, either the
 * state or one line of reason, while writing goes through a temporary file that replaces the old
 * one by a rename.
 */
#include "platform/player/snapshot_file.h"

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

namespace hux::player {

namespace {

constexpr char kMagic[8] = {'H', 'U', 'X', 'S', 'T', 'A', 'T', 'E'};

// Lowest byte first, whatever the machine's own order: put(out, 0x0102, 2) appends 02 and then 01.
// Bits of v above the given number of bytes are dropped.
void put(std::vector<std::uint8_t>& out, std::uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

std::uint32_t crcOf(std::span<const std::uint8_t> bytes) {
  uLong crc = crc32(0L, Z_NULL, 0);
  // zlib takes lengths of its own type; a file is never near its limit, but feed it in pieces.
  constexpr std::size_t kPiece = 1u << 30;
  // Each call carries on from the crc of the last, so the pieces give the same sum as one pass
  // would. An empty span runs no piece and keeps the starting value.
  for (std::size_t at = 0; at < bytes.size(); at += kPiece) {
    std::size_t n = std::min(kPiece, bytes.size() - at);
    crc = crc32(crc, bytes.data() + at, static_cast<uInt>(n));
  }
  return static_cast<std::uint32_t>(crc);
}

// Reads little-endian numbers inside the span and nowhere else.
class Cursor {
 public:
  explicit Cursor(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  // Asks by subtraction, since at_ + n could wrap for a huge n. It holds as long as at_ stays
  // within the span, which is why number() and take(), which check nothing themselves, must come
  // after a has() that covers them.
  bool has(std::size_t n) const { return n <= bytes_.size() - at_; }
  std::uint64_t number(int n) {
    std::uint64_t v = 0;
    for (int i = 0; i < n; ++i)
      v |= std::uint64_t{bytes_[at_ + static_cast<std::size_t>(i)]} << (8 * i);
    at_ += static_cast<std::size_t>(n);
    return v;
  }
  // The result points into the file's bytes and copies nothing, so it is good only while they
  // live.
  std::span<const std::uint8_t> take(std::size_t n) {
    auto s = bytes_.subspan(at_, n);
    at_ += n;
    return s;
  }
  std::size_t at() const { return at_; }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t at_ = 0;
};

StateRead refused(std::string why) {
  return {std::nullopt, std::move(why)};
}

// The third field is what lets a caller tell a file that could not be read from one that was read
// and refused.
StateRead unreadable(const std::string& path) {
  return {std::nullopt, path + ": cannot be read", true};
}

}  // namespace

std::vector<std::uint8_t> snapshotFileBytes(const SnapshotFileHeader& header,
                                            std::span<const std::uint8_t> state) {
  std::vector<std::uint8_t> out(std::begin(kMagic), std::end(kMagic));
  put(out, kSnapshotFormat, 2);
  // The length goes into one byte, so a longer version is cut to 255 characters. Such a state
  // would not match on reading, where the version is compared with the uncut one.
  std::size_t versionLength = std::min<std::size_t>(header.gameVersion.size(), 255);
  out.push_back(static_cast<std::uint8_t>(versionLength));
  out.insert(out.end(), header.gameVersion.begin(),
             header.gameVersion.begin() + static_cast<std::ptrdiff_t>(versionLength));
  put(out, header.dataDigest, 8);
  put(out, state.size(), 4);
  // The packed length is known only after packing: room for zlib's worst case is made first, and
  // packed, which goes in as that room, comes out as the length used. The four zeros at lengthAt
  // hold the field's place until then.
  uLongf packed = compressBound(static_cast<uLong>(state.size()));
  std::size_t lengthAt = out.size();
  put(out, 0, 4);
  std::size_t dataAt = out.size();
  out.resize(dataAt + packed);
  // The fastest level: a state is mostly runs of the same bytes, and is saved while playing.
  compress2(out.data() + dataAt, &packed, state.data(), static_cast<uLong>(state.size()), 1);
  out.resize(dataAt + packed);
  // Written by position and not through put(), because the data already stands behind the field.
  for (int i = 0; i < 4; ++i)
    out[lengthAt + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(packed >> (8 * i));
  // Last, since the sum covers the bytes already in out, the filled-in length among them.
  put(out, crcOf(out), 4);
  return out;
}

StateRead parseSnapshotFile(std::span<const std::uint8_t> file,
                            const SnapshotFileHeader& expected) {
  Cursor c(file);
  // The length is asked first, so that memcmp does not run past a file shorter than the magic.
  if (!c.has(sizeof kMagic) || std::memcmp(file.data(), kMagic, sizeof kMagic) != 0) {
    return refused("is not a state of the game");
  }
  c.take(sizeof kMagic);
  if (!c.has(2)) return refused("is cut short");
  // Checked before the later fields are read, as another format may lay them out differently.
  auto format = static_cast<std::uint16_t>(c.number(2));
  if (format != kSnapshotFormat) {
    return refused("is a state of format " + std::to_string(format) + "; this game reads format " +
                   std::to_string(kSnapshotFormat));
  }
  if (!c.has(1)) return refused("is cut short");
  std::size_t versionLength = c.number(1);
  // Covers the version together with the fixed fields behind it, the digest of 8 bytes and two
  // lengths of 4, so the five reads below need no check of their own.
  if (!c.has(versionLength + 8 + 4 + 4)) return refused("is cut short");
  auto versionBytes = c.take(versionLength);
  std::string version(versionBytes.begin(), versionBytes.end());
  std::uint64_t digest = c.number(8);
  std::uint64_t stateLength = c.number(4);
  std::uint64_t packedLength = c.number(4);
  if (!c.has(packedLength + 4)) return refused("is cut short");
  auto packed = c.take(packedLength);
  // The end of what the checksum covers: the bytes up to here, without the checksum itself.
  std::size_t checked = c.at();
  auto crc = static_cast<std::uint32_t>(c.number(4));
  if (c.at() != file.size()) return refused("has bytes after its end");
  // Comes before the version and the digest are compared, so that a damaged byte in either is
  // reported as damage and not as a state from another game.
  if (crc != crcOf(file.first(checked))) return refused("is damaged: its checksum does not match");
  if (version != expected.gameVersion) {
    return refused("was saved by version " + version + " of the game; this is version " +
                   expected.gameVersion);
  }
  if (digest != expected.dataDigest) return refused("was saved with other data files");
  // The length comes from the file, so it is held to the limit before that much memory is asked
  // for.
  if (stateLength > kMaxStateBytes) return refused("is damaged: its state is too large");
  std::vector<std::uint8_t> state(static_cast<std::size_t>(stateLength));
  auto unpackedLength = static_cast<uLongf>(stateLength);
  // Into exactly the length the header gives: zlib stops at the end of the buffer it is given.
  int rc =
      uncompress(state.data(), &unpackedLength, packed.data(), static_cast<uLong>(packed.size()));
  // A state that unpacks to fewer bytes than the header says is refused too, not handed on with
  // zeros at its end.
  if (rc != Z_OK || unpackedLength != stateLength) {
    return refused("is damaged: its state does not unpack");
  }
  return {std::move(state), ""};
}

StateRead readSnapshotFile(const std::string& path, const SnapshotFileHeader& expected) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return unreadable(path);
  in.seekg(0, std::ios::end);
  std::streamoff size = in.tellg();
  if (size < 0) return unreadable(path);
  // The size is judged before the buffer is made, so an oversized file costs no memory.
  if (static_cast<std::uint64_t>(size) > kMaxSnapshotFileBytes) {
    return refused(path + ": is too large to be a state of the game");
  }
  in.seekg(0);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  in.read(reinterpret_cast<char*>(bytes.data()), size);
  // A read that comes up short also fails the stream, for instance when the file shrank after its
  // size was taken.
  if (!in) return unreadable(path);
  StateRead read = parseSnapshotFile(bytes, expected);
  if (!read.state) read.why = path + ": " + read.why;
  return read;
}

std::optional<std::string> writeSnapshotFile(const std::string& path,
                                             const SnapshotFileHeader& header,
                                             std::span<const std::uint8_t> state) {
  std::vector<std::uint8_t> bytes = snapshotFileBytes(header, state);
  // Beside the target, so that the rename stays within one file system. mkstemp replaces the six
  // X's in place, and temporary then holds the real name.
  std::string temporary = path + ".XXXXXX";
  int fd = mkstemp(temporary.data());
  if (fd < 0) return path + ": cannot be written (" + std::strerror(errno) + ")";
  // Takes the error as a value because close() and unlink() may change errno before the message is
  // made.
  auto fail = [&](int error) {
    if (fd >= 0) close(fd);
    unlink(temporary.c_str());
    return path + ": cannot be written (" + std::strerror(error) + ")";
  };
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    // A signal came before anything was written; the same bytes are tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return fail(n < 0 ? errno : EIO);
    // write() may take fewer bytes than it was offered, and the next turn goes on from there.
    done += static_cast<std::size_t>(n);
  }
  // mkstemp makes the file for its owner alone, which suits a player's own saves.
  if (fsync(fd) != 0) return fail(errno);
  int closed = close(fd);
  // Marks the descriptor as gone, so that fail() does not close it a second time.
  fd = -1;
  if (closed != 0) return fail(errno);
  if (std::rename(temporary.c_str(), path.c_str()) != 0) return fail(errno);
  // The rename itself reaches the disk with the folder's own flush.
  std::string folder =
      path.find('/') == std::string::npos ? "." : path.substr(0, path.rfind('/') + 1);
  // By now the new state is in place, so a folder that cannot be opened or flushed is not reported
  // as a failure.
  int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return std::nullopt;
}

}  // namespace hux::player
