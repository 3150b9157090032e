#pragma once
// Where the screenshot key puts its pictures.

#include <ctime>
#include <string>

namespace hux {

// huxlerama-YYYYMMDD-HHMMSS.png (local time `when`) in $XDG_PICTURES_DIR, else in the home
// folder, else in the current one; "-2", "-3", ... before the extension when that file exists.
std::string screenshotPath(std::time_t when);

}  // namespace hux
