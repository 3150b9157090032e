#pragma once
// The page's quick saves in IndexedDB (window.huxStates in apps/web/player.js): records of a
// version, a digest and a state's bytes, the newest ten kept. Each call waits for the database
// (emscripten_sleep's way: the page runs on meanwhile).

#include <optional>
#include <string>

#include "platform/player/state_record.h"

namespace hux::web {

// Keeps the record as the newest, letting go of all but the newest ten; why not, as the browser
// says it.
std::optional<std::string> saveState(const player::StateRecord& record);
// The newest record, or why it cannot be had ("is not a state of the game", "cannot be read:
// ..."); neither when there is none.
player::RecordRead newestState();

}  // namespace hux::web
