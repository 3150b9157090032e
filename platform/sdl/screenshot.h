#pragma once
// Where the screenshot key puts its pictures.

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace hux {

// huxlerama-YYYYMMDD-HHMMSS.png (local time `when`) in the desktop's pictures folder
// ($XDG_PICTURES_DIR, else the one user-dirs.dirs names), else in the home folder, else in the
// current one; "-2", "-3", ... before the extension when that file exists.
std::string screenshotPath(std::time_t when);

// The pictures folder that a user-dirs.dirs file (`text`) names, with $HOME as `home`; empty
// when it names none. The file's lines read XDG_PICTURES_DIR="$HOME/Pictures" or an absolute
// path in the quotes.
std::string picturesFolderIn(std::string_view text, const std::string& home);

// Writes a 320 x 200 picture of colour numbers in `palette` (256 entries of 8-bit red, green and
// blue) to `path` as a PNG; returns "" or a one-line reason.
std::string writeScreenshot(const std::string& path, const std::uint8_t* pixels,
                            const std::uint8_t* palette);

}  // namespace hux
