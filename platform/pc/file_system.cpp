#include "platform/pc/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <limits>

namespace hux {

namespace {

bool sameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) {
      return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

bool validName(std::string_view name) {
  return !name.empty() && name.find('\0') == std::string_view::npos;
}

// The folder part of a name (empty for none) and its last part.
std::pair<std::string_view, std::string_view> splitLast(std::string_view name) {
  std::size_t slash = name.rfind('/');
  if (slash == std::string_view::npos) return {{}, name};
  return {name.substr(0, slash), name.substr(slash + 1)};
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Bytes in memory

std::size_t BytesFile::read(void* into, std::size_t count) {
  if (position_ >= bytes_->size()) return 0;
  std::size_t n = std::min(count, bytes_->size() - position_);
  if (n > 0) std::memcpy(into, bytes_->data() + position_, n);
  position_ += static_cast<std::uint32_t>(n);
  return n;
}

std::optional<std::uint32_t> BytesFile::size() const {
  return static_cast<std::uint32_t>(bytes_->size());
}

bool BytesFile::seek(std::uint32_t position) {
  position_ = position;
  return true;
}

void MemoryFileSystem::put(std::string name, std::vector<std::uint8_t> bytes) {
  files_[std::move(name)] = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
}

void MemoryFileSystem::put(std::string name, std::string_view bytes) {
  put(std::move(name), std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

void MemoryFileSystem::remove(std::string_view name) {
  if (auto it = files_.find(name); it != files_.end()) files_.erase(it);
}

std::unique_ptr<OpenFile> MemoryFileSystem::open(std::string_view name) {
  if (!validName(name)) return nullptr;
  if (name.size() > std::numeric_limits<std::uint32_t>::max()) return nullptr;
  auto it = files_.find(name);
  if (it == files_.end()) {
    // The map is in byte order, so the first twin found is the one the disk would give.
    // Named, not bound: clang (the fuzz and browser builds) cannot capture a structured binding.
    const auto split = splitLast(name);
    const auto& folder = split.first;
    const auto& last = split.second;
    it = std::find_if(files_.begin(), files_.end(), [&](const auto& entry) {
      auto [entryFolder, entryLast] = splitLast(entry.first);
      return entryFolder == folder && sameIgnoringCase(entryLast, last);
    });
    if (last.empty() || it == files_.end()) return nullptr;
  }
  return std::make_unique<BytesFile>(it->second);
}

// ---------------------------------------------------------------------------------------------
// The host's disk

namespace {

// The entry of `folder` whose name is `name` but for the case of its ASCII letters; the first
// in byte order when there are several, so that the same folder always gives the same file.
std::optional<std::string> caseTwin(const std::string& folder, std::string_view name) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return std::nullopt;
  std::optional<std::string> best;
  while (const dirent* entry = ::readdir(dir)) {
    std::string_view candidate = entry->d_name;
    if (candidate == "." || candidate == ".." || !sameIgnoringCase(candidate, name)) continue;
    if (!best || candidate < *best) best = std::string(candidate);
  }
  ::closedir(dir);
  return best;
}

// Opens `path` for reading if it is a regular file. Without O_NONBLOCK a named pipe would hold
// the open until some writer came, and without O_NOCTTY a terminal could become the program's.
// A file too long for the 32-bit sizes and positions of DOS is refused too. `missing` tells
// whether nothing has the name at all.
int openRegular(const std::string& path, bool& missing, struct stat& st) {
  missing = false;
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    missing = errno == ENOENT;
    return -1;
  }
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
      static_cast<std::uint64_t>(st.st_size) > std::numeric_limits<std::uint32_t>::max()) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// A file read from its descriptor at each call.
class DiskFile : public OpenFile {
 public:
  explicit DiskFile(int fd) : fd_(fd) {}
  ~DiskFile() override { ::close(fd_); }
  DiskFile(const DiskFile&) = delete;
  DiskFile& operator=(const DiskFile&) = delete;

  std::size_t read(void* into, std::size_t count) override {
    auto* out = static_cast<std::uint8_t*>(into);
    std::size_t done = 0;
    while (done < count) {
      ssize_t got = ::read(fd_, out + done, count - done);
      if (got < 0 && errno == EINTR) continue;
      // An error ends the read with what has arrived, as a short read at the end of the file
      // does.
      if (got <= 0) break;
      done += static_cast<std::size_t>(got);
    }
    return done;
  }
  std::optional<std::uint32_t> size() const override {
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || st.st_size < 0 ||
        static_cast<std::uint64_t>(st.st_size) > std::numeric_limits<std::uint32_t>::max()) {
      return std::nullopt;
    }
    return static_cast<std::uint32_t>(st.st_size);
  }
  std::optional<std::uint32_t> position() const override {
    off_t at = ::lseek(fd_, 0, SEEK_CUR);
    if (at < 0 || static_cast<std::uint64_t>(at) > std::numeric_limits<std::uint32_t>::max()) {
      return std::nullopt;
    }
    return static_cast<std::uint32_t>(at);
  }
  bool seek(std::uint32_t position) override {
    return ::lseek(fd_, static_cast<off_t>(position), SEEK_SET) >= 0;
  }

 private:
  int fd_;
};

std::int64_t nsOf(const timespec& t) {
  return std::int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec;
}

std::int64_t wallClockNs() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return nsOf(now);
}

// Reads the whole of a file of `size` bytes from its start; false unless exactly that many bytes
// come and then the end.
bool readWhole(int fd, std::vector<std::uint8_t>& bytes, std::size_t size) {
  bytes.resize(size + 1);
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t got = ::pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  if (done != size) return false;
  bytes.resize(size);
  return true;
}

}  // namespace

PosixFileSystem::Identity PosixFileSystem::identityOf(const struct stat& st) {
  return {static_cast<std::uint64_t>(st.st_dev),
          static_cast<std::uint64_t>(st.st_ino),
          static_cast<std::uint64_t>(st.st_size),
          nsOf(st.st_mtim),
          nsOf(st.st_ctim),
          static_cast<std::uint32_t>(st.st_mode)};
}

PosixFileSystem::PosixFileSystem(std::string directory, std::int64_t settleNs)
    : dir_(directory.empty() ? std::string(".") : std::move(directory)), settleNs_(settleNs) {}

std::unique_ptr<OpenFile> PosixFileSystem::open(std::string_view name) {
  if (!validName(name)) return nullptr;
  std::string path = dir_ + "/" + std::string(name);
  struct stat st {};
  // A kept copy needs one look at the file: the same file, unchanged since it was read (its mode
  // and owner too, as any change of them moves the change time), opens as it did then.
  if (auto it = kept_.find(path); it != kept_.end()) {
    if (::stat(path.c_str(), &st) == 0 && identityOf(st) == it->second.identity) {
      return std::make_unique<BytesFile>(it->second.bytes);
    }
  }
  bool missing = false;
  int fd = openRegular(path, missing, st);
  // Only a name that nothing has is looked for in another case: a file of that exact name that
  // cannot be read, or a directory, fails as it is.
  if (missing) {
    auto [folderPart, last] = splitLast(name);
    std::string folder = dir_;
    if (name.find('/') != std::string_view::npos) folder += "/" + std::string(folderPart);
    if (!last.empty()) {
      if (std::optional<std::string> twin = caseTwin(folder, last)) {
        path = folder + "/" + *twin;
        fd = openRegular(path, missing, st);
      }
    }
  }
  if (fd < 0) return nullptr;
  return serve(path, fd, st);
}

std::unique_ptr<OpenFile> PosixFileSystem::serve(const std::string& path, int fd,
                                                 const struct stat& st) {
  Identity identity = identityOf(st);

  auto it = kept_.find(path);
  if (it != kept_.end()) {
    if (it->second.identity == identity) {
      ::close(fd);
      return std::make_unique<BytesFile>(it->second.bytes);
    }
    keptBytes_ -= it->second.bytes->size();
    kept_.erase(it);
  }
  if (identity.size > kMaxKeptFile) return std::make_unique<DiskFile>(fd);

  // The contents are taken whole now, and only if the file held still while they were read;
  // anything else is left to the descriptor, which reads and fails as it always has.
  std::int64_t readAt = wallClockNs();
  auto bytes = std::make_shared<std::vector<std::uint8_t>>();
  ++diskReads_;
  struct stat after {};
  if (!readWhole(fd, *bytes, static_cast<std::size_t>(identity.size)) || ::fstat(fd, &after) != 0 ||
      nsOf(after.st_mtim) != identity.modifiedNs || nsOf(after.st_ctim) != identity.changedNs ||
      static_cast<std::uint64_t>(after.st_size) != identity.size) {
    return std::make_unique<DiskFile>(fd);
  }
  ::close(fd);
  bool settled = std::max(identity.modifiedNs, identity.changedNs) + settleNs_ <= readAt;
  if (settled && keptBytes_ + bytes->size() <= kMaxKeptTotal) {
    keptBytes_ += bytes->size();
    kept_[path] = Kept{identity, bytes};
  }
  return std::make_unique<BytesFile>(std::move(bytes));
}

}  // namespace hux
