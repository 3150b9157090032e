#pragma once
// The folder of quick saves: one file a state, named by the moment it was saved so that names
// sort in the order of saving, the newest few kept.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace hux::player {

// $XDG_DATA_HOME/huxlerama/states, else $HOME/.local/share/huxlerama/states; empty when
// neither is set.
std::string defaultStatesFolder();

class StateShelf {
 public:
  static constexpr std::size_t kKept = 10;
  static constexpr const char* kExtension = ".state";

  explicit StateShelf(std::string folder) : folder_(std::move(folder)) {}
  const std::string& folder() const { return folder_; }

  // Makes the folder if need be and gives a path for a new state saved at `unixMs`, later in
  // name than every state there; empty, with `why` set, when the folder cannot be made.
  std::string newPath(std::int64_t unixMs, std::string& why) const;
  // The states in the folder, oldest first.
  std::vector<std::string> states() const;
  // The newest state, if there is one.
  std::optional<std::string> newest() const;
  // Removes all but the newest kKept states.
  void prune() const;

 private:
  std::string folder_;
};

}  // namespace hux::player
