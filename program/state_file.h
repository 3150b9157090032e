#pragma once
// The file a run's end state goes to (--state of the game and of huxsim): tried at the start, so
// that one that cannot be written is told before the run, but written only at the end, so that a
// file that was there keeps what it holds until then; a file made only for the try goes again
// when the run never gets that far.

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace hux {

class StateFileTry {
 public:
  StateFileTry() = default;
  StateFileTry(const StateFileTry&) = delete;
  StateFileTry& operator=(const StateFileTry&) = delete;
  ~StateFileTry() {
    std::error_code ec;
    if (!made_.empty()) std::filesystem::remove(made_, ec);
  }

  // Opens `path` to append, which changes nothing it holds; false when it cannot be written.
  // A link counts as there, even one that leads nowhere: the link is the player's own, and is
  // never removed.
  bool tryWrite(const std::string& path) {
    std::error_code ec;
    const bool existed = std::filesystem::exists(std::filesystem::symlink_status(path, ec));
    std::ofstream probe(path, std::ios::binary | std::ios::app);
    if (!probe) return false;
    if (!existed) made_ = path;
    return true;
  }
  // The state was written there: the file stays.
  void keep() { made_.clear(); }

 private:
  std::string made_;  // the file the try made, empty when there is none to remove
};

}  // namespace hux
