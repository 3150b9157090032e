/*
 * Names, lists and thins out the files of quick saves in one folder. The shelf keeps no list in
 * memory: newPath(), newest() and prune() each read the folder afresh through states(), whose
 * sorted names stand for the order of saving. newPath() only chooses a name and leaves the writing
 * to its caller.
 */
#include "platform/player/state_shelf.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace hux::player {

namespace fs = std::filesystem;

namespace {

// A saved state's name: its moment in milliseconds, zero-padded, and a count for two saved in
// the same millisecond.
bool isStateName(const std::string& name) {
  const std::string ext = StateShelf::kExtension;
  // Sixteen digits, a dash, two digits and the extension. The fixed width is what makes sorting by
  // text the same as sorting by moment, and other files in the folder are neither listed nor
  // pruned.
  if (name.size() != 16 + 1 + 2 + ext.size() || name.compare(19, ext.size(), ext) != 0) {
    return false;
  }
  for (std::size_t i = 0; i < 19; ++i) {
    if (i == 16 ? name[i] != '-' : (name[i] < '0' || name[i] > '9')) return false;
  }
  return true;
}

}  // namespace

std::string defaultStatesFolder() {
  const char* data = std::getenv("XDG_DATA_HOME");
  // A relative path is passed over, as if the variable were not set.
  if (data && *data == '/') return std::string(data) + "/huxlerama/states";
  const char* home = std::getenv("HOME");
  if (home && *home) return std::string(home) + "/.local/share/huxlerama/states";
  return "";
}

std::string StateShelf::newPath(std::int64_t unixMs, std::string& why) const {
  std::error_code ec;
  fs::create_directories(folder_, ec);
  if (ec) {
    why = folder_ + ": cannot be made (" + ec.message() + ")";
    return "";
  }
  std::vector<std::string> names = states();
  // With 5000-00 the newest (zeros left out), a save at 5000 gets 5000-01. A save at 4000 finds
  // all hundred counts too early and falls through to 5001-00 below.
  for (int n = 0; n < 100; ++n) {
    char name[64];
    std::snprintf(name, sizeof name, "%016lld-%02d%s",
                  static_cast<long long>(std::max<std::int64_t>(unixMs, 0)), n, kExtension);
    std::string path = folder_ + "/" + name;
    // Later in name than the newest there, even when the desktop's clock went back.
    if (!names.empty() && fs::path(names.back()).filename().string() >= name) continue;
    return path;
  }
  // The clock went back: one past the newest name.
  std::string last = fs::path(names.back()).filename().string();
  long long ms = std::atoll(last.substr(0, 16).c_str()) + 1;
  char name[64];
  std::snprintf(name, sizeof name, "%016lld-00%s", ms, kExtension);
  return folder_ + "/" + name;
}

std::vector<std::string> StateShelf::states() const {
  std::vector<std::string> names;
  std::error_code ec;
  // A folder that is missing or cannot be opened sets ec and gives an empty list, not an
  // exception.
  for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (isStateName(name) && it->is_regular_file(ec)) names.push_back(it->path().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::optional<std::string> StateShelf::newest() const {
  std::vector<std::string> names = states();
  if (names.empty()) return std::nullopt;
  return names.back();
}

void StateShelf::prune() const {
  std::vector<std::string> names = states();
  // Written as a sum because names.size() - kKept would wrap with fewer than ten states. With
  // twelve, the first two go.
  for (std::size_t i = 0; i + kKept < names.size(); ++i) {
    std::error_code ec;
    fs::remove(names[i], ec);
  }
}

}  // namespace hux::player
