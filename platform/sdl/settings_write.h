#pragma once
// Writing the player's settings file: the first run's file, and the window's size and full
// screen remembered when the game ends. The player's own file is never lost or made unreadable:
// a value is changed where it stands, the new text is read back before it replaces the old, and
// the old file is replaced only by a whole new one.

#include <string>
#include <string_view>

namespace hux {

// `text` with window.width, window.height and window.fullscreen set to these wherever and in
// whatever valid TOML form the file writes them ([window], an inline table, dotted keys, quoted
// keys), every other byte kept; a missing one is added beside the window's other values, or in
// a new [window] table. On success `why` is left empty. When the text does not parse, window is
// not a table, or the new text would not read back as exactly the old values with these three
// set, returns `text` unchanged and says why in `why`, one line.
std::string withWindowRemembered(std::string_view text, int width, int height, bool fullscreen,
                                 std::string& why);

// Remembers the window in the settings file `path`, which must exist: through a symbolic link
// to its target, keeping the target's mode. A file that cannot be read or does not parse is not
// written. Returns "" or the one line to show ("...: the window's size was not remembered: ...").
std::string rememberWindow(const std::string& path, int width, int height, bool fullscreen);

// Writes `text` to `path` (through a symbolic link to its target) by a new file of a unique name
// in the same folder, flushed to the disk and renamed over the old one, and the folder flushed
// after; the folders on the way are created. The file keeps the mode of the one it replaces
// (a new one gets 0666 less the umask). Returns "" or a one-line reason.
std::string writeSettingsFile(const std::string& path, std::string_view text);

}  // namespace hux
