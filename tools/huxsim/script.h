#pragma once
// huxsim's scripts: one event a line, "<ms> press|release|tap <key>" or "<ms> quit"; '#' starts
// a comment. Keys are named up down left right end insert space enter escape, letters and digits
// as themselves (a capital letter is typed with Shift), f1 to f12, with any of the prefixes
// alt+ ctrl+ shift+.

#include <string>
#include <string_view>
#include <vector>

#include "platform/host.h"

namespace hux::sim {

struct ScriptError {
  int line;
  std::string message;
};

// The key-down and key-up events of a script, in time order. Throws ScriptError for a line it
// cannot read.
std::vector<InputEvent> parseScript(std::string_view text);

// The physical keys of one key name, modifiers first; empty for an unknown name.
std::vector<PcKey> keysOf(std::string_view name);

}  // namespace hux::sim
