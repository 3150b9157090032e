/*
 * Picks the folder the game's data is read from and words the complaint when it looks wrong.
 * findDataFolder() takes explicit requests first, then looks beside the executable for the marker
 * file, and ends at the current folder; emptyDataFolderNotice() separately scans a folder for
 * wanted names. The file system queries take an error code, so a missing path leads to an answer
 * rather than an exception.
 */
#include "platform/sdl/data_folder.h"

#include <cctype>
#include <filesystem>

namespace hux {

namespace {

namespace fs = std::filesystem;

bool holdsData(const fs::path& folder, const std::string& marker) {
  std::error_code ec;
  return fs::is_regular_file(folder / marker, ec);
}

}  // namespace

DataFolderChoice findDataFolder(const std::string& fromCommandLine,
                                const std::string& fromEnvironment, const std::string& fromSettings,
                                const std::string& executableFolder,
                                const std::string& installedRelative, const std::string& marker) {
  const std::pair<const std::string&, const char*> asked[] = {
      {fromCommandLine, "--data"},
      {fromEnvironment, "HUXLERAMA_DATA"},
      {fromSettings, "the settings' data"},
  };
  for (const auto& [folder, from] : asked) {
    if (folder.empty()) continue;
    std::error_code ec;
    // A folder asked for by name that is not there ends the search with an error instead of
    // falling through to the next source.
    if (!fs::is_directory(folder, ec)) {
      return {"", "the data folder " + folder + " (from " + from + ") is not a folder"};
    }
    return {folder, ""};
  }
  if (!executableFolder.empty()) {
    for (const std::string& beside : {std::string("data"), installedRelative}) {
      if (beside.empty()) continue;
      const fs::path p = fs::path(executableFolder) / beside;
      if (holdsData(p, marker)) return {p.lexically_normal().string(), ""};
    }
  }
  return {".", ""};
}

std::string emptyDataFolderNotice(const std::string& folder,
                                  const std::vector<std::string>& names) {
  auto lower = [](std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  };
  std::error_code ec;
  // A folder that cannot be opened yields no entries, so it gets the notice too.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = lower(it->path().filename().string());
    for (const std::string& wanted : names) {
      if (name == lower(wanted)) return {};
    }
  }
  const fs::path shown = fs::absolute(folder, ec).lexically_normal();
  return "the data folder " + (ec ? folder : shown.string()) +
         " holds none of the game's files: the window stays black until the game stops for "
         "want of its first sprite set";
}

std::string executableFolder() {
  std::error_code ec;
  // This is Linux's link to the running program. Where it cannot be read the result is empty,
  // which makes findDataFolder() skip the places beside the executable when it is passed on.
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  return self.parent_path().string();
}

}  // namespace hux
