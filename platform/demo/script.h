#pragma once
// The language of huxsim's scripts and of recorded demos: one a line, '#' starts a comment.
//
//   huxlerama-demo 1 1.0          optional first line: the format, its version, the game's version
//   clock 12:00:00.00             optional: the time of day the PC starts at
//   1000 tap space                <ms> press|release|tap <key>
//   1234.567891 press insert      times in milliseconds, up to six decimals (nanoseconds)
//   5000 quit                     the window closed
//   6000.25 end                   the run ends at this moment
//
// Keys are named by the US PC keyboard (keyName lists them), letters and digits as themselves
// (a capital letter is typed with Shift), or raw by make code: 0x1c, or 0xe01c for a key that
// sends the E0 prefix. Any of the prefixes alt+ ctrl+ shift+ holds that modifier around the key.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host.h"
#include "platform/pc/pc.h"

namespace hux::demo {

constexpr std::string_view kFormatName = "huxlerama-demo";
constexpr int kFormatVersion = 1;

struct ScriptError {
  int line;
  std::string message;
};

// A script file that cannot be read at all: missing, unreadable, or not a regular file.
struct ScriptUnreadable {
  std::string message;  // what is wrong, without the file's name
};

// The longest line a script may have, and the largest script file: far beyond any recording's,
// small enough that a wrong file is refused before it fills the memory.
constexpr std::size_t kMaxLineBytes = 1024;
constexpr std::size_t kMaxFileBytes = 64u << 20;

struct Script {
  // From the first line, when the script has one: the game version that recorded it.
  std::optional<std::string> gameVersion;
  std::optional<TimeOfDay> clock;
  // The key-down, key-up and quit events, in time order (equal times in the order written).
  std::vector<InputEvent> events;
  // The moment the recorded run ended, if the script says.
  std::optional<EmuTime> end;
  // A recording's last line that breaks off without its line end, as a recording game killed in
  // the middle of a write leaves it: its number. The line is left out, whatever it says, since
  // "1 press left" may be the start of "1 press leftctrl"; an end line is whole even so.
  std::optional<int> cutLine;
};

// Reads a script. A first line naming the format must name version kFormatVersion and the game
// version `gameVersion`. Throws ScriptError for the first line it cannot take (a line longer than
// kMaxLineBytes included), but for the broken last line of a recording (see cutLine).
Script parseScript(std::string_view text, std::string_view gameVersion);

// The text of the script file `path`. Throws ScriptUnreadable when it cannot be opened or is not
// a regular file (a folder, a device, a pipe), and ScriptError naming the line it was reading
// when the file grows past kMaxFileBytes.
std::string readScriptFile(const std::string& path);

// Where a replay of `script` stops: at its end line; a recording without one (its game was
// killed) at its last event; a hand-written script without one never, so that it plays on until
// the program ends or the host's own time limit.
std::optional<EmuTime> replayEnd(const Script& script);

// The physical keys of one key name, modifiers first; empty for an unknown name.
std::vector<PcKey> keysOf(std::string_view name);

// The name parseScript reads back as exactly `key`: its name, or the raw form.
std::string keyName(PcKey key);

// Milliseconds with as many decimals as the nanoseconds need (none for a whole millisecond).
std::string formatTime(EmuTime t);

// A time of day written HH:MM:SS.hh; nothing when `s` is not one.
std::optional<TimeOfDay> parseClock(std::string_view s);
std::string formatClock(const TimeOfDay& t);

// The first line of a recording made by game version `gameVersion`.
std::string headerLine(std::string_view gameVersion);

}  // namespace hux::demo
