#include "platform/pc/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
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
int openRegular(const std::string& path, bool& missing) {
  missing = false;
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    missing = errno == ENOENT;
    return -1;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
      static_cast<std::uint64_t>(st.st_size) > std::numeric_limits<std::uint32_t>::max()) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

Files::Files(std::string currentDirectory)
    : dir_(currentDirectory.empty() ? std::string(".") : std::move(currentDirectory)) {}

Files::~Files() {
  for (const Open& f : open_) {
    if (f.fd >= 0) ::close(f.fd);
  }
}

std::optional<int> Files::open(std::string_view name) {
  if (name.empty() || name.find('\0') != std::string_view::npos) return std::nullopt;
  if (openCount() >= kMaxOpen) return std::nullopt;

  std::string path = dir_ + "/" + std::string(name);
  bool missing = false;
  int fd = openRegular(path, missing);
  // Only a name that nothing has is looked for in another case: a file of that exact name that
  // cannot be read, or a directory, fails as it is.
  if (missing) {
    std::size_t slash = name.rfind('/');
    std::string_view last = slash == std::string_view::npos ? name : name.substr(slash + 1);
    std::string folder = dir_;
    if (slash != std::string_view::npos) folder += "/" + std::string(name.substr(0, slash));
    if (!last.empty()) {
      if (std::optional<std::string> twin = caseTwin(folder, last)) {
        fd = openRegular(folder + "/" + *twin, missing);
      }
    }
  }
  if (fd < 0) return std::nullopt;

  std::size_t slot = 0;
  while (slot < open_.size() && open_[slot].fd >= 0) ++slot;
  if (slot == open_.size()) open_.emplace_back();
  open_[slot].fd = fd;
  return kFirstHandle + static_cast<int>(slot);
}

std::size_t Files::read(int handle, void* into, std::size_t count) {
  const Open* f = find(handle);
  if (f == nullptr) return 0;
  auto* out = static_cast<std::uint8_t*>(into);
  std::size_t done = 0;
  while (done < count) {
    ssize_t got = ::read(f->fd, out + done, count - done);
    if (got < 0 && errno == EINTR) continue;
    // An error ends the read with what has arrived, as a short read at the end of the file does.
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

std::optional<std::uint32_t> Files::size(int handle) const {
  const Open* f = find(handle);
  if (f == nullptr) return std::nullopt;
  struct stat st {};
  if (::fstat(f->fd, &st) != 0 || st.st_size < 0 ||
      static_cast<std::uint64_t>(st.st_size) > std::numeric_limits<std::uint32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<std::uint32_t>(st.st_size);
}

std::optional<std::uint32_t> Files::position(int handle) const {
  const Open* f = find(handle);
  if (f == nullptr) return std::nullopt;
  off_t at = ::lseek(f->fd, 0, SEEK_CUR);
  if (at < 0 || static_cast<std::uint64_t>(at) > std::numeric_limits<std::uint32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<std::uint32_t>(at);
}

bool Files::seek(int handle, std::uint32_t position) {
  Open* f = find(handle);
  if (f == nullptr) return false;
  return ::lseek(f->fd, static_cast<off_t>(position), SEEK_SET) >= 0;
}

void Files::close(int handle) {
  Open* f = find(handle);
  if (f == nullptr) return;
  ::close(f->fd);
  f->fd = -1;
}

int Files::openCount() const {
  int n = 0;
  for (const Open& f : open_) n += f.fd >= 0 ? 1 : 0;
  return n;
}

Files::Open* Files::find(int handle) {
  return const_cast<Open*>(static_cast<const Files*>(this)->find(handle));
}

const Files::Open* Files::find(int handle) const {
  if (handle < kFirstHandle) return nullptr;
  auto slot = static_cast<std::size_t>(handle - kFirstHandle);
  if (slot >= open_.size() || open_[slot].fd < 0) return nullptr;
  return &open_[slot];
}

}  // namespace hux
