#pragma once
// Where the emulated PC's files come from: the host's disk (POSIX, the desktop and the tools) or
// a map of names to bytes (the tests, the fuzz targets and the browser). The DOS handle table in
// files.h sits on either, so the game reads the same bytes the same way from both.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

// The disk's own description of a file, known here only by name, so that no POSIX header
// reaches the emulated PC's users.
struct stat;

namespace hux {

// One file opened for reading, with a position of its own.
class OpenFile {
 public:
  virtual ~OpenFile() = default;
  // Reads up to `count` bytes at the position and moves it on; fewer only at the end of the file
  // or where the medium fails.
  virtual std::size_t read(void* into, std::size_t count) = 0;
  virtual std::optional<std::uint32_t> size() const = 0;
  virtual std::optional<std::uint32_t> position() const = 0;
  // A position past the end is allowed (reads then return 0), as on DOS.
  virtual bool seek(std::uint32_t position) = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Opens `name` (not empty, no NUL) in the current directory for reading: the file of exactly
  // that name, or else, when nothing has that name, the one whose last part differs from it only
  // in the case of ASCII letters (the first in byte order when several do), as DOS matches
  // names. nullptr when there is none, or it is not a regular file, or it cannot be read.
  virtual std::unique_ptr<OpenFile> open(std::string_view name) = 0;
  // Called by the PC at each vertical retrace: a file system that asks the disk about its
  // files only now and then asks again after it (see PosixFileSystem::Changes).
  virtual void refresh() {}
};

// A file whose whole contents are in memory; the contents are shared and never change.
class BytesFile : public OpenFile {
 public:
  explicit BytesFile(std::shared_ptr<const std::vector<std::uint8_t>> bytes)
      : bytes_(std::move(bytes)) {}
  std::size_t read(void* into, std::size_t count) override;
  std::optional<std::uint32_t> size() const override;
  std::optional<std::uint32_t> position() const override { return position_; }
  bool seek(std::uint32_t position) override;

 private:
  std::shared_ptr<const std::vector<std::uint8_t>> bytes_;
  std::uint32_t position_ = 0;
};

// Files as a map of names to bytes. Changing or removing a file leaves a file already open with
// the contents it had, as replacing a file on disk does.
class MemoryFileSystem : public FileSystem {
 public:
  void put(std::string name, std::vector<std::uint8_t> bytes);
  void put(std::string name, std::string_view bytes);
  void remove(std::string_view name);
  std::unique_ptr<OpenFile> open(std::string_view name) override;

 private:
  std::map<std::string, std::shared_ptr<const std::vector<std::uint8_t>>, std::less<>> files_;
};

// The files of a directory of the host. A file's contents are read from the disk once and then
// served from memory for as long as the file on disk stays the same: an open looks at the file
// again (its device, inode, size, modification and change times), so a file rewritten,
// replaced or removed is seen at its next open exactly as without the copy. Every failure is
// the disk's own: a file not kept is opened, looked at and refused as ever, and the copy is
// taken after; a kept one is looked at by its name, and anything but the same file unchanged
// sends the open down the first way. On Linux the kernel's change notes stand in for the look:
// once a kept file has been looked at with the file and every folder on its way watched, it
// opens without a look until any of them notes a change (of contents, times, mode, name or
// place). Where the notes may miss a change (another file system type than a local disk's or
// memory's, a link on the way, a name with a folder in it, a watch refused), every open looks.
// The kernel notes neither writes through a shared memory map nor a mount made over the folder
// during the run; a copy then stays as it was read until some other change is noted.
//
// How soon a change is seen is the owner's choice (Changes): at the file's next open, as above;
// or at its first open after the next refresh(), which the PC calls at each vertical retrace, so
// within one frame: the notes are then read once a frame, at the frame's first open of a kept
// file, and the other opens of kept files make no system call at all (where nothing is watched, a
// kept file is looked at once a frame, at its first open in the frame); or never, for data that
// does not change during the run (huxsim, the tests): then nothing is watched or looked at, and a
// file is kept as soon as it is read and served as it was read from then on.
class PosixFileSystem : public FileSystem {
 public:
  enum class Changes : std::uint8_t { seenAtNextOpen, seenAfterRefresh, none };
  // Files longer than this, and files beyond this total, are read from the disk every time.
  static constexpr std::size_t kMaxKeptFile = 1 << 20;
  static constexpr std::size_t kMaxKeptTotal = 8 << 20;
  // A file changed this recently may change again within the same tick of the file system's
  // clock without its times showing it, so its contents are not kept yet.
  static constexpr std::int64_t kSettleNs = 2'000'000'000;

  // `settleNs` other than kSettleNs is for tests that need a file kept at once.
  explicit PosixFileSystem(std::string directory = ".", std::int64_t settleNs = kSettleNs,
                           Changes changes = Changes::seenAtNextOpen);
  PosixFileSystem(std::string directory, Changes changes)
      : PosixFileSystem(std::move(directory), kSettleNs, changes) {}
  ~PosixFileSystem() override;
  PosixFileSystem(const PosixFileSystem&) = delete;
  PosixFileSystem& operator=(const PosixFileSystem&) = delete;
  const std::string& directory() const { return dir_; }
  std::unique_ptr<OpenFile> open(std::string_view name) override;
  // With Changes::seenAfterRefresh, a change on the disk made before this call is seen at the
  // file's next open: the change notes are read then, at the first open of a kept file after
  // this call. Otherwise nothing.
  void refresh() override;

  // How many times a file's contents came from the disk: a measure of the copy's use.
  std::uint64_t diskReads() const { return diskReads_; }
  // How many times a kept file was looked at on the disk, and whether change notes spare the
  // looks in this directory.
  std::uint64_t looks() const { return looks_; }
  bool watched() const { return watch_ != nullptr; }

 private:
  struct Identity {
    std::uint64_t device = 0, inode = 0, size = 0;
    std::int64_t modifiedNs = 0, changedNs = 0;
    std::uint32_t mode = 0;
    bool operator==(const Identity&) const = default;
  };
  struct Kept {
    Identity identity;
    std::shared_ptr<const std::vector<std::uint8_t>> bytes;
    // Looked at while watched, and no change noted since.
    bool vouched = false;
    // The refresh() count when it was last read or looked at.
    std::uint64_t lookedIn = 0;
  };
  class ChangeWatch;
  static Identity identityOf(const struct stat& st);
  // Whether no change was noted since the last call; a change unvouches every kept file.
  bool quiet();
  // Whether the kept file at `path` (named without a folder) opens as it was read, by a look
  // that vouches for it when watched.
  bool stillSame(const std::string& path, bool plainName, Kept& kept);
  // The open file `fd` at `path`, which `st` describes.
  std::unique_ptr<OpenFile> serve(const std::string& path, int fd, const struct stat& st);

  std::string dir_;
  std::int64_t settleNs_;
  Changes changes_;
  std::string path_;
  std::unordered_map<std::string, Kept> kept_;
  std::size_t keptBytes_ = 0;
  std::uint64_t diskReads_ = 0;
  std::uint64_t looks_ = 0;
  std::uint64_t frame_ = 0;  // refresh() calls
  bool notesDue_ = false;    // the change notes are to be read before a kept file is trusted
  std::unique_ptr<ChangeWatch> watch_;
};

}  // namespace hux
