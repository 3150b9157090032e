#pragma once
// The browser's names of physical keys (KeyboardEvent.code, the position on a US layout whatever
// the layout in use) as keys of the PC keyboard.

#include <string_view>

#include "platform/host.h"

namespace hux {

// The PC key at the position `code` names, or 0 for a position the PC keyboard has not (media
// keys, the browser's "Unidentified", an empty code).
PcKey pcKeyFromCode(std::string_view code);

}  // namespace hux
