#include "platform/pc/file_system.h"

#include <sys/stat.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#define HUX_CHANGE_NOTES 1
#include <linux/magic.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/vfs.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <limits>
#include <system_error>
#include <thread>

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

// ---------------------------------------------------------------------------------------------
// The kernel's change notes

#ifdef HUX_CHANGE_NOTES

// Notes of every change that could make a look at a kept file see something new: its contents,
// times, mode or owner, and every name on its way from the root, each folder's own included.
class PosixFileSystem::ChangeWatch {
 public:
  // A watch of the folder `dir` and every folder above it, or nullptr where the notes could miss
  // a change: a file system whose files may change elsewhere (a network's) or that keeps no
  // notes, a ".." or a link on the way, or a watch refused.
  static std::unique_ptr<ChangeWatch> of(const std::string& dir) {
    std::string absolute = dir;
    if (absolute.empty() || absolute[0] != '/') {
      char cwd[4096];
      if (::getcwd(cwd, sizeof cwd) == nullptr) return nullptr;
      absolute = std::string(cwd) + "/" + absolute;
    }
    struct statfs fs {};
    if (::statfs(absolute.c_str(), &fs) != 0 || !localKind(fs.f_type)) return nullptr;
    int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0) return nullptr;
    auto watch = std::unique_ptr<ChangeWatch>(new ChangeWatch(fd));
    // From the root down, so that a folder replaced while its parent is being watched is noted.
    std::vector<std::string_view> parts;
    std::string_view rest = absolute;
    while (!rest.empty()) {
      std::size_t slash = rest.find('/');
      std::string_view part = rest.substr(0, slash);
      rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
      if (part.empty() || part == ".") continue;
      if (part == "..") return nullptr;
      parts.push_back(part);
    }
    std::string folder = "/";
    for (std::size_t i = 0; i <= parts.size(); ++i) {
      if (i > 0) folder += (i > 1 ? "/" : "") + std::string(parts[i - 1]);
      if (!watch->watchFolder(folder, i < parts.size() ? parts[i] : std::string_view{})) {
        return nullptr;
      }
    }
    return watch;
  }

  // Closing the descriptor waits for the kernel to let go of every watch, which can take a
  // few hundredths of a second: a thread of its own does it, so that the program goes on (and
  // ends) without waiting.
  ~ChangeWatch() {
    const int fd = fd_;
    try {
      std::thread([fd] { ::close(fd); }).detach();
    } catch (const std::system_error&) {
      ::close(fd);
    }
  }
  ChangeWatch(const ChangeWatch&) = delete;
  ChangeWatch& operator=(const ChangeWatch&) = delete;

  enum class Notes { none, changes, lost };
  // Takes the notes that came since the last call. `lost`: a watched folder went, moved or was
  // unmounted, or notes were dropped, so the watch can no longer speak for the path.
  Notes take() {
    // Asking how much is waiting costs the kernel less than a read that finds nothing.
    int waiting = 0;
    if (::ioctl(fd_, FIONREAD, &waiting) == 0 && waiting == 0) return Notes::none;
    alignas(inotify_event) char buffer[4096];
    Notes notes = Notes::none;
    for (;;) {
      ssize_t got = ::read(fd_, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      for (ssize_t at = 0; at < got;) {
        const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
        at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
        auto folder = std::find_if(folders_.begin(), folders_.end(),
                                   [&](const Folder& f) { return f.wd == e->wd; });
        if ((e->mask & IN_Q_OVERFLOW) ||
            (folder != folders_.end() &&
             (e->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT | IN_IGNORED)))) {
          notes = Notes::lost;
        } else if (folder != folders_.end() && !folder->next.empty() &&
                   (e->len == 0 || std::string_view(e->name) != folder->next)) {
          // A folder above: only the name that leads on to the files matters.
        } else if (notes == Notes::none) {
          notes = Notes::changes;
        }
      }
    }
    return notes;
  }

  // Watches the file at `path` itself (its inode, whichever name it is written through), not a
  // link's target.
  bool watchFile(const std::string& path) {
    return ::inotify_add_watch(
               fd_, path.c_str(),
               IN_MODIFY | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_DONT_FOLLOW) >= 0;
  }

 private:
  explicit ChangeWatch(int fd) : fd_(fd) {}

  static bool localKind(decltype(statfs::f_type) kind) {
    switch (kind) {
      case EXT4_SUPER_MAGIC:  // also ext2 and ext3
      case TMPFS_MAGIC:
      case XFS_SUPER_MAGIC:
      case BTRFS_SUPER_MAGIC:
      case F2FS_SUPER_MAGIC:
      case OVERLAYFS_SUPER_MAGIC:
        return true;
      default:
        return false;
    }
  }

  // A folder's own moves and removal, and every name in it that comes, goes or changes mode; of
  // a folder above the files, only `next`, the name on the way down, counts. A link in place of
  // a folder is refused.
  bool watchFolder(const std::string& folder, std::string_view next) {
    int wd = ::inotify_add_watch(fd_, folder.c_str(),
                                 IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB |
                                     IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_DONT_FOLLOW);
    if (wd < 0) return false;
    folders_.push_back({wd, std::string(next)});
    return true;
  }

  struct Folder {
    int wd;
    std::string next;  // empty for the files' own folder
  };
  int fd_;
  std::vector<Folder> folders_;
};

#else

class PosixFileSystem::ChangeWatch {
 public:
  static std::unique_ptr<ChangeWatch> of(const std::string&) { return nullptr; }
  enum class Notes { none, changes, lost };
  Notes take() { return Notes::lost; }
  bool watchFile(const std::string&) { return false; }
};

#endif

// ---------------------------------------------------------------------------------------------
// The disk's files

PosixFileSystem::Identity PosixFileSystem::identityOf(const struct stat& st) {
  return {static_cast<std::uint64_t>(st.st_dev),
          static_cast<std::uint64_t>(st.st_ino),
          static_cast<std::uint64_t>(st.st_size),
          nsOf(st.st_mtim),
          nsOf(st.st_ctim),
          static_cast<std::uint32_t>(st.st_mode)};
}

PosixFileSystem::PosixFileSystem(std::string directory, std::int64_t settleNs, Changes changes)
    : dir_(directory.empty() ? std::string(".") : std::move(directory)),
      settleNs_(settleNs),
      changes_(changes),
      watch_(changes == Changes::none ? nullptr : ChangeWatch::of(dir_)) {}

PosixFileSystem::~PosixFileSystem() = default;

void PosixFileSystem::refresh() {
  ++frame_;
  // The notes are read at the frame's first open of a kept file: a frame that opens none asks
  // the kernel nothing, and what the read finds is as new as at refresh() or newer.
  notesDue_ = changes_ == Changes::seenAfterRefresh;
}

bool PosixFileSystem::quiet() {
  if (!watch_) return false;
  ChangeWatch::Notes notes = watch_->take();
  if (notes == ChangeWatch::Notes::none) return true;
  for (auto& [path, kept] : kept_) kept.vouched = false;
  if (notes == ChangeWatch::Notes::lost) watch_.reset();
  return false;
}

bool PosixFileSystem::stillSame(const std::string& path, bool plainName, Kept& kept) {
  switch (changes_) {
    case Changes::none:
      return true;
    case Changes::seenAfterRefresh:
      // The notes are read once a frame; without them, a kept file is looked at once a frame,
      // at its first open in the frame.
      if (notesDue_) {
        notesDue_ = false;
        quiet();
      }
      if ((kept.vouched && watch_) || kept.lookedIn == frame_) return true;
      break;
    case Changes::seenAtNextOpen:
      if (kept.vouched) {
        if (quiet()) return true;
      } else if (watch_) {
        // What was noted before this look, the look itself answers.
        quiet();
      }
      break;
  }
  // The watch comes before the look, so that a change after the look is noted.
  bool watched = plainName && watch_ && watch_->watchFile(path);
  ++looks_;
  struct stat st {};
  // A regular file looks the same either way; a link is followed, and its target then looked
  // at every time, as its own folder is not watched.
  if (::lstat(path.c_str(), &st) != 0) return false;
  if (S_ISLNK(st.st_mode)) {
    watched = false;
    if (::stat(path.c_str(), &st) != 0) return false;
  }
  if (identityOf(st) != kept.identity) return false;
  kept.vouched = watched;
  kept.lookedIn = frame_;
  return true;
}

std::unique_ptr<OpenFile> PosixFileSystem::open(std::string_view name) {
  if (!validName(name)) return nullptr;
  // One buffer for every path: an open of a kept file then asks the heap for nothing here.
  std::string& path = path_;
  path.assign(dir_).append("/").append(name);
  // A kept copy needs one look at the file, or none while nothing was noted: the same file,
  // unchanged since it was read (its mode and owner too, as any change of them moves the change
  // time), opens as it did then.
  if (auto it = kept_.find(path); it != kept_.end()) {
    if (stillSame(path, name.find('/') == std::string_view::npos, it->second)) {
      return std::make_unique<BytesFile>(it->second.bytes);
    }
  }
  struct stat st {};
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
  bool settled = changes_ == Changes::none ||
                 std::max(identity.modifiedNs, identity.changedNs) + settleNs_ <= readAt;
  if (settled && keptBytes_ + bytes->size() <= kMaxKeptTotal) {
    keptBytes_ += bytes->size();
    kept_[path] = Kept{identity, bytes, false, frame_};
  }
  return std::make_unique<BytesFile>(std::move(bytes));
}

}  // namespace hux
