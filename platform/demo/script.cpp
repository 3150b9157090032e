/*
 * Turns the text of a script into key and quit events in time order, and writes keys, times and
 * clock values in the forms it reads. readScriptFile supplies the text within a size limit;
 * parseScript takes it line by line, splits a line into words, converts the time and expands the
 * key name into physical keys. One table of names serves both reading and writing, so keysOf and
 * keyName agree. Bad lines are thrown with their number, and replayEnd relies on the sorted order
 * parseScript leaves.
 */
#include "platform/demo/script.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/pc/keyboard.h"

namespace hux::demo {

namespace {

// How long a tap holds its keys: "1000 tap space" goes down at 1000 ms and up at 1020 ms.
constexpr EmuTime kTapNs = 20 * kNsPerMs;
// Longer times would overflow the nanoseconds; no run is ever that long (about 31 years).
constexpr std::size_t kMaxWholeDigits = 12;
// The sixth decimal of a millisecond is one nanosecond, so a time is read without rounding.
constexpr std::size_t kMaxDecimals = 6;
// The largest value parseTime can return, just under 10^18 ns. An EmuTime holds about 9.2 * 10^18,
// so adding kTapNs to it cannot overflow.
constexpr EmuTime kLatest = 999'999'999'999 * kNsPerMs + 999'999;

// The names and words of the language are ASCII: no locale's letters or spaces count.
std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

struct Named {
  std::string_view name;
  PcKey key;
};

constexpr PcKey E = kExtended;

// Every key of the US PC keyboard but the letters and digits, which are named by themselves, and
// Pause, which sends no make code. The first name of a key is the one written.
constexpr Named kNamed[] = {
    {"escape", keys::escape},
    {"minus", 0x0C},
    {"equals", 0x0D},
    {"backspace", keys::backspace},
    {"tab", keys::tab},
    {"leftbracket", 0x1A},
    {"rightbracket", 0x1B},
    {"enter", keys::enter},
    {"leftctrl", keys::leftCtrl},
    {"semicolon", 0x27},
    {"apostrophe", 0x28},
    {"grave", 0x29},
    {"leftshift", keys::leftShift},
    {"backslash", 0x2B},
    {"comma", 0x33},
    {"period", 0x34},
    {"slash", 0x35},
    {"rightshift", keys::rightShift},
    {"keypadstar", 0x37},
    {"leftalt", keys::leftAlt},
    {"space", keys::space},
    {"capslock", keys::capsLock},
    {"f1", 0x3B},
    {"f2", 0x3C},
    {"f3", 0x3D},
    {"f4", 0x3E},
    {"f5", 0x3F},
    {"f6", 0x40},
    {"f7", 0x41},
    {"f8", 0x42},
    {"f9", 0x43},
    {"f10", 0x44},
    {"numlock", keys::numLock},
    {"scrolllock", keys::scrollLock},
    {"keypad7", keys::keypad7},
    {"keypad8", keys::keypad8},
    {"keypad9", keys::keypad9},
    {"keypadminus", keys::keypadMinus},
    {"keypad4", keys::keypad4},
    {"keypad5", keys::keypad5},
    {"keypad6", keys::keypad6},
    {"keypadplus", keys::keypadPlus},
    {"keypad1", keys::keypad1},
    {"keypad2", keys::keypad2},
    {"keypad3", keys::keypad3},
    {"keypad0", keys::keypad0},
    {"keypadperiod", keys::keypadPeriod},
    {"f11", keys::f11},
    {"f12", keys::f12},
    {"keypadenter", keys::keypadEnter},
    {"rightctrl", keys::rightCtrl},
    {"keypadslash", keys::keypadSlash},
    {"printscreen", E | 0x37},
    {"rightalt", keys::rightAlt},
    {"home", keys::home},
    {"up", keys::up},
    {"pageup", keys::pageUp},
    {"left", keys::left},
    {"right", keys::right},
    {"end", keys::end},
    {"down", keys::down},
    {"pagedown", keys::pageDown},
    {"insert", keys::insert},
    {"delete", keys::del},
    {"leftwindows", E | 0x5B},
    {"rightwindows", E | 0x5C},
    {"menu", E | 0x5D},
};

// Takes small letters only, so callers lower the text first; -1 means not a digit.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// 0xNN or 0xe0NN, NN a make code (below 0x80: the codes above are key releases).
PcKey rawKey(const std::string& l) {
  std::string_view hex = l;
  // At least two digits must follow the "0x". Here and below, 0 means no key.
  if (hex.size() < 4 || hex.substr(0, 2) != "0x") return 0;
  hex.remove_prefix(2);
  PcKey extended = 0;
  // "0xe01c" becomes kExtended | 0x1c, which is 0x11c. A bare "0xe0" has only two digits left, so
  // it is read as a plain code and refused below.
  if (hex.size() == 4 && hex.substr(0, 2) == "e0") {
    extended = kExtended;
    hex.remove_prefix(2);
  }
  if (hex.size() != 2) return 0;
  int hi = hexDigit(hex[0]), lo = hexDigit(hex[1]);
  if (hi < 0 || lo < 0) return 0;
  int code = hi * 16 + lo;
  if (code == 0 || code >= 0x80) return 0;
  return static_cast<PcKey>(extended | code);
}

// Ignores case, and falls back to the raw form when the table has no such name; 0 when neither
// fits.
PcKey namedKey(std::string_view name) {
  std::string l = lower(name);
  for (const Named& n : kNamed) {
    if (n.name == l) return n.key;
  }
  return rawKey(l);
}

// Milliseconds with up to six decimals, as nanoseconds.
std::optional<EmuTime> parseTime(std::string_view s) {
  std::size_t dot = s.find('.');
  std::string_view whole = s.substr(0, dot);
  std::string_view decimals =
      dot == std::string_view::npos ? std::string_view() : s.substr(dot + 1);
  if (whole.empty() || whole.size() > kMaxWholeDigits) return std::nullopt;
  // A point needs digits on both sides: "5." and ".5" are both refused.
  if (dot != std::string_view::npos && (decimals.empty() || decimals.size() > kMaxDecimals)) {
    return std::nullopt;
  }
  auto digits = [](std::string_view d) {
    return std::all_of(d.begin(), d.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  // Signs and spaces fail here, so the result of from_chars needs no check: up to 12 plain digits
  // fit.
  if (!digits(whole) || !digits(decimals)) return std::nullopt;
  EmuTime ms = 0;
  std::from_chars(whole.data(), whole.data() + whole.size(), ms);
  EmuTime ns = 0;
  // Missing decimals count as zeros: in "1234.5" the 5 becomes 500,000 ns, and the whole time
  // 1,234,500,000 ns.
  for (std::size_t i = 0; i < kMaxDecimals; ++i) {
    ns = ns * 10 + (i < decimals.size() ? decimals[i] - '0' : 0);
  }
  return ms * kNsPerMs + ns;
}

// The range from '\t' to '\r' takes in the carriage return, so lines ending in "\r\n" read like
// those ending in '\n'.
bool isSpace(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

bool isBlank(std::string_view line) {
  return std::all_of(line.begin(), line.end(), isSpace);
}

// The first N words of a line, as a stream's >> reads them: runs of anything but white space;
// empty past the last word.
template <std::size_t N>
std::array<std::string, N> wordsOf(std::string_view line) {
  std::array<std::string, N> words;
  std::size_t at = 0;
  // Once the line is used up, `at` equals its size and substr gives an empty word. A caller that
  // asks for one word more than it allows can thus tell that a line has too many.
  for (std::string& word : words) {
    while (at < line.size() && isSpace(line[at])) ++at;
    std::size_t start = at;
    while (at < line.size() && !isSpace(line[at])) ++at;
    word.assign(line.substr(start, at - start));
  }
  return words;
}

}  // namespace

std::vector<PcKey> keysOf(std::string_view name) {
  std::vector<PcKey> mods;
  for (;;) {
    // Six characters are enough to recognise the longest prefix, "shift+".
    std::string l = lower(name.substr(0, std::min<std::size_t>(name.size(), 6)));
    // A prefix counts only when something follows it; "alt+" alone falls through to the name
    // lookup and is unknown.
    if (l.rfind("alt+", 0) == 0 && name.size() > 4) {
      mods.push_back(keys::leftAlt);
      name.remove_prefix(4);
    } else if (l.rfind("ctrl+", 0) == 0 && name.size() > 5) {
      mods.push_back(keys::leftCtrl);
      name.remove_prefix(5);
    } else if (l.rfind("shift+", 0) == 0 && name.size() > 6) {
      mods.push_back(keys::leftShift);
      name.remove_prefix(6);
    } else {
      break;
    }
  }
  PcKey key = 0;
  // A single character can only be a letter or a digit; any other leaves the key 0, as does an
  // empty name by way of namedKey.
  if (name.size() == 1) {
    char c = name[0];
    if (std::isdigit(static_cast<unsigned char>(c))) {
      key = keys::digit(c);
    } else if (std::isalpha(static_cast<unsigned char>(c))) {
      key = keys::letter(c);
      // A capital is what Shift and the letter type.
      if (std::isupper(static_cast<unsigned char>(c)) &&
          std::find(mods.begin(), mods.end(), keys::leftShift) == mods.end()) {
        // "A" gives left Shift and a; "shift+A" gives the same, without a second Shift.
        mods.push_back(keys::leftShift);
      }
    }
  } else {
    key = namedKey(name);
  }
  if (key == 0) return {};
  // The key goes last, so pressing in list order puts the modifiers down first.
  mods.push_back(key);
  return mods;
}

std::string keyName(PcKey key) {
  for (char c = 'a'; c <= 'z'; ++c) {
    if (keys::letter(c) == key) return std::string(1, c);
  }
  for (char c = '0'; c <= '9'; ++c) {
    if (keys::digit(c) == key) return std::string(1, c);
  }
  // The table is searched from the top, so the first name listed for a key wins.
  for (const Named& n : kNamed) {
    if (n.key == key) return std::string(n.name);
  }
  char buf[16];
  // Two small hex digits, as rawKey wants them: an unnamed key 0x110 is written "0xe010".
  if (key & kExtended) {
    std::snprintf(buf, sizeof buf, "0xe0%02x", key & 0xFF);
  } else {
    std::snprintf(buf, sizeof buf, "0x%02x", key & 0xFF);
  }
  return buf;
}

// The reverse of parseTime: 1,234,500,000 ns gives "1234", then ".500000" trimmed to ".5". The
// trimming stops before the point, because a remainder other than 0 has a digit other than 0.
std::string formatTime(EmuTime t) {
  std::string s = std::to_string(t / kNsPerMs);
  EmuTime ns = t % kNsPerMs;
  if (ns != 0) {
    char buf[16];
    std::snprintf(buf, sizeof buf, ".%06lld", static_cast<long long>(ns));
    std::string d = buf;
    while (d.back() == '0') d.pop_back();
    s += d;
  }
  return s;
}

std::optional<TimeOfDay> parseClock(std::string_view s) {
  // The exact length is checked first, which makes every index used below valid.
  if (s.size() != 11 || s[2] != ':' || s[5] != ':' || s[8] != '.') return std::nullopt;
  // Reads two digits at `at` and refuses a value over `max`: "23:59:59.99" is the latest time
  // accepted, "24:00:00.00" is not one.
  auto two = [&](std::size_t at, int max) -> std::optional<std::uint8_t> {
    char a = s[at], b = s[at + 1];
    if (a < '0' || a > '9' || b < '0' || b > '9') return std::nullopt;
    int v = (a - '0') * 10 + (b - '0');
    if (v > max) return std::nullopt;
    return static_cast<std::uint8_t>(v);
  };
  auto h = two(0, 23), m = two(3, 59), sec = two(6, 59), hs = two(9, 99);
  if (!h || !m || !sec || !hs) return std::nullopt;
  return TimeOfDay{*h, *m, *sec, *hs};
}

// Pads each field to two digits, since parseClock accepts no shorter form.
std::string formatClock(const TimeOfDay& t) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02u:%02u:%02u.%02u", unsigned{t.hours}, unsigned{t.minutes},
                unsigned{t.seconds}, unsigned{t.hundredths});
  return buf;
}

// Gives no line end; the caller adds it. The version has to be a single word without '#', because
// parseScript compares one word of the line with it.
std::string headerLine(std::string_view gameVersion) {
  return std::string(kFormatName) + ' ' + std::to_string(kFormatVersion) + ' ' +
         std::string(gameVersion);
}

Script parseScript(std::string_view text, std::string_view gameVersion) {
  Script script;
  int number = 0;
  // The latest moment of an event and its line, for a script whose end comes before it.
  EmuTime latest = 0;
  int latestLine = 0;
  // Only a strictly later time replaces the line, so among equal times the first line is the one
  // reported.
  auto note = [&](EmuTime t) {
    if (t > latest) {
      latest = t;
      latestLine = number;
    }
  };
  // Lines end at '\n'; the last one may lack it, and a text that ends in '\n' has no empty line
  // after it.
  std::string_view rest = text;
  while (!rest.empty()) {
    std::size_t newline = rest.find('\n');
    const bool lastUnended = newline == std::string_view::npos;
    std::string_view line = rest.substr(0, newline);
    rest.remove_prefix(lastUnended ? rest.size() : newline + 1);
    ++number;
    // Measured before the comment is cut off, so a long comment counts too.
    if (line.size() > kMaxLineBytes) {
      throw ScriptError{number, "a line over " + std::to_string(kMaxLineBytes) + " bytes"};
    }
    // Only the recorder writes the format line, and it ends every line it writes.
    if (lastUnended && script.gameVersion && !script.end) {
      // "6000.25 end" without its line end passes this test and is parsed below; "6000.25 en" is
      // left out and its number kept. The script then has no end, and replayEnd falls back to the
      // last event.
      auto [time, verb, extra] = wordsOf<3>(line);
      if (!(parseTime(time) && lower(verb) == "end" && extra.empty())) {
        script.cutLine = number;
        break;
      }
    }
    line = line.substr(0, line.find('#'));
    if (isBlank(line)) continue;
    if (script.end) throw ScriptError{number, "a line after the end"};
    // The longest form has three words, so a fourth is always one too many.
    auto [first, verb, key, extra] = wordsOf<4>(line);
    if (!extra.empty()) throw ScriptError{number, "too many words"};
    if (first == kFormatName) {
      // Blank and comment lines are counted as well, so not even a comment may stand above the
      // format line.
      if (number != 1) throw ScriptError{number, "the format line must be the first line"};
      if (verb != std::to_string(kFormatVersion)) {
        throw ScriptError{number,
                          "format version " + verb + ", not " + std::to_string(kFormatVersion)};
      }
      if (key != gameVersion) {
        throw ScriptError{number, "recorded by version " + (key.empty() ? "?" : key) +
                                      " of the game, this is version " + std::string(gameVersion)};
      }
      // Having a version is what marks the script as a recording, both for the cut last line and
      // in replayEnd.
      script.gameVersion = key;
      continue;
    }
    if (first == "clock") {
      if (!key.empty()) throw ScriptError{number, "too many words"};
      auto clock = parseClock(verb);
      if (!clock) throw ScriptError{number, "not a time of day HH:MM:SS.hh: " + verb};
      if (script.clock) throw ScriptError{number, "a second clock line"};
      script.clock = clock;
      continue;
    }
    auto at = parseTime(first);
    if (!at) throw ScriptError{number, "not a time in milliseconds: " + first};
    EmuTime t = *at;
    verb = lower(verb);
    if (verb == "quit" || verb == "end") {
      if (!key.empty()) throw ScriptError{number, verb + " takes no key"};
      if (verb == "quit") {
        script.events.push_back({InputEvent::Kind::quit, 0, t});
        note(t);
      } else {
        // The error names the event's line, not the end's. A tap at 1000 lasts until 1020, so
        // "1010 end" after it is refused; an event exactly at the end is allowed.
        if (latest > t) throw ScriptError{latestLine, "an event after the end"};
        script.end = t;
      }
      continue;
    }
    if (verb != "press" && verb != "release" && verb != "tap") {
      throw ScriptError{number, "not press, release, tap, quit or end: " + verb};
    }
    std::vector<PcKey> ks = keysOf(key);
    // A missing key ends up here too, since keysOf gives nothing for an empty name.
    if (ks.empty()) throw ScriptError{number, "unknown key: " + key};
    if (verb == "press" || verb == "tap") {
      for (PcKey k : ks) script.events.push_back({InputEvent::Kind::keyDown, k, t});
      note(t);
    }
    if (verb == "release" || verb == "tap") {
      EmuTime up = verb == "tap" ? t + kTapNs : t;
      // A release no script could name would not write back as it reads.
      if (up > kLatest) throw ScriptError{number, "too late to tap: " + first};
      note(up);
      // Keys come up in reverse: a tap of ctrl+c presses Ctrl, then c, and releases c, then Ctrl.
      for (auto k = ks.rbegin(); k != ks.rend(); ++k) {
        script.events.push_back({InputEvent::Kind::keyUp, *k, up});
      }
    }
  }
  // Lines may come in any order, and a tap's release can fall after the events of later lines. The
  // sort must be stable, or modifiers could change places with their key at equal times.
  std::stable_sort(script.events.begin(), script.events.end(),
                   [](const InputEvent& a, const InputEvent& b) { return a.at < b.at; });
  return script;
}

std::string readScriptFile(const std::string& path) {
  // Not blocking: a pipe without a writer must be refused, not waited for.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) throw ScriptUnreadable{std::string("cannot be read: ") + std::strerror(errno)};
  // Closes the file on every way out, the throws included.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  // Asks about the open descriptor rather than the path, so the file checked is the one read.
  if (::fstat(fd, &st) != 0) {
    throw ScriptUnreadable{std::string("cannot be read: ") + std::strerror(errno)};
  }
  if (S_ISDIR(st.st_mode)) throw ScriptUnreadable{"is a folder, not a file"};
  if (!S_ISREG(st.st_mode)) throw ScriptUnreadable{"is not a regular file"};
  std::string text;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw ScriptUnreadable{std::string("cannot be read: ") + std::strerror(errno)};
    if (n == 0) break;
    // The text is at most kMaxFileBytes long here, so there is room for at least one byte. Keeping
    // one byte past the limit is what shows that the file is too long.
    const std::size_t room = kMaxFileBytes + 1 - text.size();
    text.append(buffer, std::min(static_cast<std::size_t>(n), room));
    if (text.size() > kMaxFileBytes) {
      const auto line = 1 + std::count(text.begin(), text.end(), '\n');
      throw ScriptError{static_cast<int>(std::min<std::ptrdiff_t>(line, INT32_MAX)),
                        "the file goes on past " + std::to_string(kMaxFileBytes >> 20) + " MiB"};
    }
  }
  return text;
}

std::optional<EmuTime> replayEnd(const Script& script) {
  if (script.end) return script.end;
  if (!script.gameVersion) return std::nullopt;
  // The last event is the latest only because parseScript sorted them; a recording without events
  // stops at 0.
  return script.events.empty() ? 0 : script.events.back().at;
}

}  // namespace hux::demo
