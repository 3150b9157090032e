#pragma once
// DOS files for reading: the handle table of DOS over a FileSystem (file_system.h), which finds
// names in the current directory, exactly or else case-insensitively, as the DOS file system
// does. Every failure is an outcome; nothing is thrown, and a failed call leaves nothing behind
// that a later call would report.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pc/file_system.h"

namespace hux {

// A file open at a moment: its handle, the name it was opened by and its position.
struct OpenFileState {
  int handle = 0;
  std::string name;
  std::uint32_t position = 0;
  bool operator==(const OpenFileState&) const = default;
};

class Files {
 public:
  // DOS handles 5 and up; as many files open at once as a FILES=20 line allows.
  static constexpr int kFirstHandle = 5;
  static constexpr int kMaxOpen = 15;

  explicit Files(std::shared_ptr<FileSystem> fileSystem);
  Files(const Files&) = delete;
  Files& operator=(const Files&) = delete;

  FileSystem& fileSystem() { return *fs_; }

  // Opens a regular file for reading. Fails for a name that is empty, holds a NUL, names a
  // directory or anything else that is not a regular file, cannot be read, or when kMaxOpen
  // files are open already.
  std::optional<int> open(std::string_view name);
  // Reads up to `count` bytes at the current position; returns how many were read, 0 at the end
  // of the file or for a handle that is not open.
  std::size_t read(int handle, void* into, std::size_t count);
  std::optional<std::uint32_t> size(int handle) const;
  std::optional<std::uint32_t> position(int handle) const;
  // Moves the position; a position past the end is allowed (reads then return 0), as on DOS.
  bool seek(int handle, std::uint32_t position);
  // Closing a handle that is not open does nothing.
  void close(int handle);
  int openCount() const;

  // The files open now, by handle.
  std::vector<OpenFileState> save() const;
  // Closes every file and opens the ones of `state` again under their handles, at their
  // positions. The name of the first that cannot be opened (or whose handle is out of range),
  // and then nothing is changed; empty when all were opened.
  std::optional<std::string> restore(const std::vector<OpenFileState>& state);

 private:
  OpenFile* find(int handle) const;

  std::shared_ptr<FileSystem> fs_;
  std::vector<std::unique_ptr<OpenFile>> open_;  // index = handle - kFirstHandle
  std::vector<std::string> names_;               // the name each was opened by
};

}  // namespace hux
