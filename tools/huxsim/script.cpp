/*
 * Turns script text into timed key events. parseScript splits each line into a time, a verb and a
 * key name, and keysOf resolves that name by peeling off modifier prefixes and looking up what is
 * left, with namedKey handling names longer than one character. A key code of 0 means unknown
 * inside, and becomes an empty list and then a ScriptError on the way out. Events are gathered in
 * line order and sorted by time at the end.
 */
#include "tools/huxsim/script.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <sstream>

#include "platform/pc/keyboard.h"

namespace hux::sim {

namespace {

// How long a tap holds its keys: "100 tap a" goes down at 100 ms and up at 120 ms.
constexpr EmuTime kTapNs = 20 * kNsPerMs;

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

PcKey namedKey(std::string_view name) {
  struct Named {
    std::string_view name;
    PcKey key;
  };
  static constexpr Named kNamed[] = {
      {"up", keys::up},       {"down", keys::down},     {"left", keys::left},
      {"right", keys::right}, {"end", keys::end},       {"insert", keys::insert},
      {"space", keys::space}, {"enter", keys::enter},   {"escape", keys::escape},
      {"home", keys::home},   {"pageup", keys::pageUp}, {"pagedown", keys::pageDown},
      {"delete", keys::del},  {"tab", keys::tab},       {"backspace", keys::backspace},
  };
  std::string l = lower(name);
  for (const Named& n : kNamed) {
    if (n.name == l) return n.key;
  }
  if (l.size() >= 2 && l[0] == 'f') {
    int n = 0;
    auto [end, ec] = std::from_chars(l.data() + 1, l.data() + l.size(), n);
    // The number must use up the whole name, so "f1x" is unknown, as are f0 and f13.
    if (ec == std::errc() && end == l.data() + l.size()) {
      // Counts on the codes of f1 to f10 being consecutive; f11 and f12 are looked up on their
      // own.
      if (n >= 1 && n <= 10) return static_cast<PcKey>(keys::f1 + n - 1);
      if (n == 11) return keys::f11;
      if (n == 12) return keys::f12;
    }
  }
  return 0;
}

}  // namespace

std::vector<PcKey> keysOf(std::string_view name) {
  std::vector<PcKey> mods;
  for (;;) {
    // Six characters are enough to recognise the longest prefix, "shift+".
    std::string l = lower(name.substr(0, std::min<std::size_t>(name.size(), 6)));
    // A prefix is taken only when something follows it, so a bare "alt+" stays whole and ends as
    // an unknown name.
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
  if (name.size() == 1) {
    char c = name[0];
    if (std::isdigit(static_cast<unsigned char>(c))) {
      key = keys::digit(c);
    } else if (std::isalpha(static_cast<unsigned char>(c))) {
      key = keys::letter(c);
      // A capital is what Shift and the letter type.
      if (std::isupper(static_cast<unsigned char>(c)) &&
          std::find(mods.begin(), mods.end(), keys::leftShift) == mods.end()) {
        // "A" gives left Shift and then the letter's key; "shift+A" already has its Shift and gets
        // no second one.
        mods.push_back(keys::leftShift);
      }
    }
  } else {
    key = namedKey(name);
  }
  // An unknown key drops the modifiers gathered so far, so callers need only test for an empty
  // list.
  if (key == 0) return {};
  mods.push_back(key);
  return mods;
}

std::vector<InputEvent> parseScript(std::string_view text) {
  std::vector<InputEvent> events;
  std::istringstream in{std::string(text)};
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    // Counted before blank and comment lines are skipped, so errors give the line's place in the
    // text.
    ++number;
    if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::string ms, verb, key, extra;
    if (!(words >> ms)) continue;
    words >> verb >> key >> extra;
    if (!extra.empty()) throw ScriptError{number, "too many words"};
    std::int64_t at = 0;
    auto [end, ec] = std::from_chars(ms.data(), ms.data() + ms.size(), at);
    // The time must be a whole number: "1.5" stops at the point and is refused, and a minus sign
    // parses but fails the last test.
    if (ec != std::errc() || end != ms.data() + ms.size() || at < 0) {
      throw ScriptError{number, "not a time in milliseconds: " + ms};
    }
    EmuTime t = at * kNsPerMs;
    verb = lower(verb);
    if (verb == "quit") {
      if (!key.empty()) throw ScriptError{number, "quit takes no key"};
      events.push_back({InputEvent::Kind::quit, 0, t});
      continue;
    }
    if (verb != "press" && verb != "release" && verb != "tap") {
      throw ScriptError{number, "not press, release, tap or quit: " + verb};
    }
    // A missing key arrives here as an empty name and is reported as unknown.
    std::vector<PcKey> ks = keysOf(key);
    if (ks.empty()) throw ScriptError{number, "unknown key: " + key};
    if (verb == "press" || verb == "tap") {
      for (PcKey k : ks) events.push_back({InputEvent::Kind::keyDown, k, t});
    }
    if (verb == "release" || verb == "tap") {
      EmuTime up = verb == "tap" ? t + kTapNs : t;
      // Released in reverse, so the main key goes up while its modifiers are still held.
      for (auto k = ks.rbegin(); k != ks.rend(); ++k) {
        events.push_back({InputEvent::Kind::keyUp, *k, up});
      }
    }
  }
  // A tap's release can fall after the events of later lines. The sort must be stable: events at
  // the same moment keep their order, which puts modifiers down before the key and up after it.
  std::stable_sort(events.begin(), events.end(),
                   [](const InputEvent& a, const InputEvent& b) { return a.at < b.at; });
  return events;
}

}  // namespace hux::sim
