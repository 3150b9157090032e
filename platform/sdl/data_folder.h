#pragma once
// Where the game's pictures and sprites are: the folder the emulated PC starts in.

#include <string>
#include <vector>

namespace hux {

struct DataFolderChoice {
  std::string folder;  // empty when `error` says why there is none
  std::string error;   // one line
};

// The first of: `fromCommandLine` (--data), `fromEnvironment` (HUXLERAMA_DATA), `fromSettings`
// (the settings file's data), each used as given when not empty and a folder; else the first
// folder beside the executable (in `executableFolder`) that holds the file `marker` (the game's
// palette picture, its first read: a folder without it cannot be the data): "data" (the build
// tree), then `installedRelative` (the installed layout, relative to the executable's folder);
// else the current folder.
DataFolderChoice findDataFolder(const std::string& fromCommandLine,
                                const std::string& fromEnvironment, const std::string& fromSettings,
                                const std::string& executableFolder,
                                const std::string& installedRelative, const std::string& marker);

// One line naming `folder` when it holds none of the files `names` (compared as DOS compares
// names, whatever their case), for a start that would otherwise show a black window without a
// word; "" when it holds one of them.
std::string emptyDataFolderNotice(const std::string& folder, const std::vector<std::string>& names);

// The folder of the running executable, or "" when it cannot be told.
std::string executableFolder();

}  // namespace hux
