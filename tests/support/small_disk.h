#pragma once
// A disk of its own, 64 KiB unless told otherwise, mounted at a folder for as long as the object
// lives: for the tests of what a full disk does to the player's files. Mounting needs root;
// where it cannot be had, mounted() is false and why() says why, for the test to skip.

#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

namespace hux::test {

class SmallDisk {
 public:
  explicit SmallDisk(const std::filesystem::path& at, const char* options = "size=64k") : at_(at) {
    std::filesystem::create_directories(at_);
    if (::mount("tmpfs", at_.c_str(), "tmpfs", 0, options) == 0) {
      mounted_ = true;
    } else {
      why_ = std::strerror(errno);
    }
  }
  ~SmallDisk() {
    if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool mounted() const { return mounted_; }
  const std::string& why() const { return why_; }

 private:
  std::filesystem::path at_;
  bool mounted_ = false;
  std::string why_;
};

}  // namespace hux::test
