/*
 * Turns a TOML settings text into a `Settings` that begins as all defaults, and writes the text of
 * a default file. `readSettings` settles whether the path holds something readable and passes its
 * bytes to `parseSettings`, which first gets a table out of the text, with broken lines dropped,
 * and then walks it with a `Reader`. A default is overwritten only by a value of the right type
 * and range; anything else adds a line to one shared list of problems. Bad input therefore costs
 * single settings, and the caller learns of it from that list.
 */
#include "platform/sdl/settings.h"

#include <toml++/toml.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/pc/keyboard.h"
#include "platform/sdl/toml_text.h"

namespace hux {

namespace {

// Gives a TOML array on one line: the names A and B become ["A", "B"], and no names become [],
// which reads back as an empty list.
std::string quotedList(const std::vector<std::string>& names) {
  std::string out = "[";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i) out += ", ";
    out += '"' + names[i] + '"';
  }
  return out + "]";
}

// Copies values from parsed tables into settings. An absent key is silent and a bad one is
// reported; in both cases the target keeps what it held, so it must hold its default beforehand.
// The path and the list are held by reference and must outlive the reader.
class Reader {
 public:
  Reader(const std::string& path, std::vector<std::string>& problems)
      : path_(path), problems_(problems) {}

  void problem(int line, std::string_view key, std::string_view what) {
    std::string l = path_ + ":" + std::to_string(line) + ": ";
    if (!key.empty()) l += std::string(key) + ": ";
    l += std::string(what) + "; the default is used";
    // Keys and values come from the file, and may hold anything a TOML string can.
    problems_.push_back(toml_text::oneLine(l));
  }
  // Counted from 1. It matches the player's file because the repair of broken text empties lines
  // but never removes them.
  static int lineOf(const toml::node& n) { return static_cast<int>(n.source().begin.line); }

  // Null means absent or of the wrong type; only the second is reported, and the caller skips the
  // table either way.
  const toml::table* table(const toml::table& root, const char* name) {
    const toml::node* n = root.get(name);
    if (!n) return nullptr;
    if (!n->is_table()) {
      problem(lineOf(*n), name, "not a table");
      return nullptr;
    }
    return n->as_table();
  }

  void integer(const toml::table& t, const char* table, const char* key, int lo, int hi, int& out) {
    const toml::node* n = t.get(key);
    if (!n) return;
    std::string name = std::string(table) + "." + key;
    // No conversion: 640.0 or "640" is refused, not rounded or read as 640.
    auto v = n->value_exact<std::int64_t>();
    if (!v) {
      problem(lineOf(*n), name, "not a whole number");
    } else if (*v < lo || *v > hi) {
      problem(lineOf(*n), name,
              "outside " + std::to_string(lo) + " to " + std::to_string(hi) + ": " +
                  std::to_string(*v));
    } else {
      out = static_cast<int>(*v);
    }
  }
  void integer(const toml::table& t, const char* table, const char* key, int lo, int hi,
               std::optional<int>& out) {
    if (!t.get(key)) return;
    // One below the range marks "nothing accepted". With a range from -16384 an empty setting
    // starts at -16385; if the value is refused, v is still -16385 and the setting stays empty. So
    // `lo` must be greater than the smallest int.
    int v = out.value_or(lo - 1);
    integer(t, table, key, lo, hi, v);
    if (v >= lo) out = v;
  }
  void boolean(const toml::table& t, const char* table, const char* key, bool& out) {
    const toml::node* n = t.get(key);
    if (!n) return;
    if (auto v = n->value_exact<bool>()) {
      out = *v;
    } else {
      problem(lineOf(*n), std::string(table) + "." + key, "not true or false");
    }
  }
  // The node comes back so that the caller can name its line when the string is well formed but
  // not one of the accepted words.
  const toml::node* string(const toml::table& t, const char* table, const char* key,
                           std::string& out) {
    const toml::node* n = t.get(key);
    if (!n) return nullptr;
    if (auto v = n->value_exact<std::string>()) {
      out = *v;
      return n;
    }
    problem(lineOf(*n), std::string(table) + "." + key, "not a string");
    return nullptr;
  }
  // Reports only; the table is left as it is. The names listed by the caller must follow the keys
  // it reads, or a setting that works is reported as unknown.
  void unknownKeys(const toml::table& t, const char* table,
                   std::initializer_list<std::string_view> known) {
    for (auto&& [k, v] : t) {
      bool ok = false;
      for (std::string_view name : known) ok = ok || k.str() == name;
      if (!ok)
        problem(lineOf(v), std::string(table) + "." + std::string(k.str()), "no such setting");
    }
  }
  // The entries already in `out` decide which actions exist. A list in the file replaces an
  // action's default names as a whole, and an empty list leaves it with none. The names themselves
  // are not checked here.
  void bindings(const toml::table& t, const char* table, std::vector<BindingEntry>& out) {
    for (auto&& [k, v] : t) {
      const std::string name = std::string(table) + "." + std::string(k.str());
      BindingEntry* entry = nullptr;
      for (BindingEntry& e : out) {
        if (e.action == k.str()) entry = &e;
      }
      if (!entry) {
        problem(lineOf(v), name, "no such key or action");
        continue;
      }
      const toml::array* list = v.as_array();
      if (!list) {
        problem(lineOf(v), name, "not a list of names");
        continue;
      }
      std::vector<std::string> names;
      bool ok = true;
      for (const toml::node& item : *list) {
        auto s = item.value_exact<std::string>();
        // One item that is not a string refuses the whole list, with one problem for it, and the
        // default names stay.
        if (!s) ok = false;
        if (s) names.push_back(*s);
      }
      if (!ok) {
        problem(lineOf(v), name, "not a list of names");
        continue;
      }
      entry->names = std::move(names);
      entry->line = lineOf(v);
    }
  }

 private:
  const std::string& path_;
  std::vector<std::string>& problems_;
};

std::vector<std::string> linesOf(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  // With <= a final newline yields a last empty line, and an empty text yields one empty line.
  // Joining by newlines then restores the text exactly, and there is at least one line to index.
  while (at <= text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    lines.emplace_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

bool isBlank(std::string_view line) {
  // The carriage return counts as blank, since splitting at newlines leaves it on the lines of a
  // CRLF file.
  return line.find_first_not_of(" \t\r") == std::string_view::npos;
}

bool isHeader(std::string_view line) {
  const std::size_t at = line.find_first_not_of(" \t");
  return at != std::string_view::npos && line[at] == '[';
}

// The file's tables and values, but for what does not parse: a broken line is left out (a
// broken table header with the lines under it), and the rest parsed again, so that one slip
// costs one setting and not the player's whole file. Each fault is one problem naming its line.
toml::table parseKeepingWhatParses(std::string_view text, const std::string& path,
                                   std::vector<std::string>& problems) {
  std::vector<std::string> lines = linesOf(text);
  auto joined = [&] {
    std::string t;
    for (std::size_t i = 0; i < lines.size(); ++i) t += (i ? "\n" : "") + lines[i];
    return t;
  };
  std::string working(text);
  // No line is numbered 0, so the first fault is always reported.
  std::size_t reported = 0;
  // Past this many a file is not one of settings with slips in it: it is not one at all.
  const std::size_t attempts = std::min<std::size_t>(lines.size(), 100);
  // Each failed pass empties at least one line that was not blank, so three lines need at most
  // four passes, the last on blank text.
  for (std::size_t attempt = 0; attempt <= attempts; ++attempt) {
    std::size_t line = 0;
    std::string what;
    // Checked before the parser runs, so that the parser only gets text this check has no
    // objection to.
    if (auto fault = toml_text::unsafeForToml(working)) {
      line = static_cast<std::size_t>(toml_text::lineAt(working, fault->at));
      what = fault->what;
    } else {
      try {
        return toml::parse(working, path);
      } catch (const toml::parse_error& e) {
        line = e.source().begin.line;
        what = std::string(e.description());
      }
    }
    // Keeps the index inside the list even if the fault is placed before the first line or after
    // the last.
    line = std::clamp<std::size_t>(line, 1, lines.size());
    std::size_t index = line - 1;
    // A fault found past the end of what began it (an array or a string left open): the lines
    // above go too, up to the one that began it.
    while (index > 0 && isBlank(lines[index])) --index;
    // Blank up to the very first line: nothing is left to take out, so another pass would fail in
    // the same way.
    if (isBlank(lines[index])) break;
    const bool header = isHeader(lines[index]);
    if (line != reported) {
      problems.push_back(
          toml_text::oneLine(path + ":" + std::to_string(line) + ": " + what +
                             (header ? "; this table is left out, its settings keep their defaults"
                                     : "; this line is left out, its setting keeps its default")));
      reported = line;
    }
    lines[index].clear();
    // The keys under a broken header must go with it, or they would be read as keys of the table
    // above.
    for (std::size_t i = index + 1; header && i < lines.size() && !isHeader(lines[i]); ++i) {
      lines[i].clear();
    }
    working = joined();
  }
  problems.push_back(toml_text::oneLine(path) +
                     ":1: cannot be read as TOML; every setting keeps its default");
  // An empty table makes the caller find no settings at all, so the defaults stand.
  return {};
}

}  // namespace

std::optional<Scale> scaleFromName(std::string_view name) {
  if (name == "sharp") return Scale::sharp;
  if (name == "nearest") return Scale::nearest;
  if (name == "smooth") return Scale::smooth;
  return std::nullopt;
}

// The bindings start with the complete default lists because reading a file only looks actions up
// in them and adds none.
Settings::Settings() : keys(defaultKeyEntries()), gamepad(defaultPadEntries()) {}

// `found` is true even for an empty text. Problems of syntax come first in the list, then those of
// single values.
SettingsRead parseSettings(std::string_view text, const std::string& path) {
  SettingsRead out;
  out.found = true;
  Reader r(path, out.problems);
  toml::table root = parseKeepingWhatParses(text, path, out.problems);
  Settings& s = out.settings;
  r.unknownKeys(root, "", {"window", "play", "sound", "keys", "gamepad"});
  if (const toml::table* t = r.table(root, "window")) {
    r.unknownKeys(*t, "window", {"width", "height", "x", "y", "fullscreen", "scale"});
    r.integer(*t, "window", "width", kMinWindowWidth, 16384, s.window.width);
    r.integer(*t, "window", "height", kMinWindowHeight, 16384, s.window.height);
    r.integer(*t, "window", "x", -16384, 16384, s.window.x);
    r.integer(*t, "window", "y", -16384, 16384, s.window.y);
    r.boolean(*t, "window", "fullscreen", s.window.fullscreen);
    // Read into a local first, so an unknown word never reaches the settings.
    std::string scale;
    if (const toml::node* n = r.string(*t, "window", "scale", scale)) {
      if (auto v = scaleFromName(scale)) {
        s.window.scale = *v;
      } else {
        r.problem(Reader::lineOf(*n), "window.scale",
                  "\"" + scale + "\" is not sharp, nearest or smooth");
      }
    }
  }
  if (const toml::table* t = r.table(root, "play")) {
    r.unknownKeys(*t, "play", {"pause_on_focus_loss", "data"});
    r.boolean(*t, "play", "pause_on_focus_loss", s.play.pauseOnFocusLoss);
    r.string(*t, "play", "data", s.play.data);
  }
  if (const toml::table* t = r.table(root, "sound")) {
    r.unknownKeys(*t, "sound", {"enabled", "volume"});
    r.boolean(*t, "sound", "enabled", s.sound.enabled);
    // Both ends are allowed; 101 is not cut to 100 but refused, and the default volume stays.
    r.integer(*t, "sound", "volume", 0, 100, s.sound.volume);
  }
  if (const toml::table* t = r.table(root, "keys")) r.bindings(*t, "keys", s.keys);
  if (const toml::table* t = r.table(root, "gamepad")) r.bindings(*t, "gamepad", s.gamepad);
  return out;
}

SettingsRead readSettings(const std::string& path) {
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  // Decided before opening: opening a pipe could wait for a writer, and a folder may open as a
  // stream and then yield nothing.
  if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
    SettingsRead out;
    out.found = true;
    out.problems.push_back(path + ":0: " +
                           (std::filesystem::is_directory(status) ? "is a folder, not a file"
                                                                  : "is not a regular file") +
                           "; every setting keeps its default");
    return out;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    SettingsRead out;
    if (std::filesystem::exists(path, ec)) {
      out.found = true;
      out.problems.push_back(path + ":0: cannot be read; every setting keeps its default");
    }
    return out;
  }
  std::ostringstream text;
  // An empty file sets the fail bit of `text`, but its string is still empty and parses to all
  // defaults.
  text << in.rdbuf();
  return parseSettings(text.str(), path);
}

// The window's size and the bindings come from a fresh `Settings`; the other values are written
// out here and must be changed along with their defaults.
std::string defaultSettingsText() {
  const Settings d;
  std::string t;
  t += "# Huxlerama's settings. A value that cannot be used is reported when the game starts,\n";
  t += "# and its default is used instead. Delete the file to have every default back.\n\n";
  t += "[window]\n";
  t += "# The window's size in pixels, at least 320 x 240; the game remembers it when it ends.\n";
  t += "width = " + std::to_string(d.window.width) + "\n";
  t += "height = " + std::to_string(d.window.height) + "\n";
  t += "# Where the window opens on the desktop; without these the desktop decides.\n";
  t += "# x = 100\n# y = 100\n";
  t += "# Start in full screen (Alt+Enter switches); remembered when the game ends.\n";
  t += "fullscreen = false\n";
  t += "# How the 320 x 200 picture fills the window: \"sharp\" (every picture pixel enlarged\n";
  t += "# by a whole number, then smoothly to the largest 4:3 size that fits), \"smooth\" "
       "(blurred\n";
  t += "# between pixels, at that size) or \"nearest\" (every picture pixel the largest whole\n";
  t +=
      "# number of window pixels wide and tall, as near 1.2 times as tall as wide as fits, black\n";
  // A picture pixel is 3 x 3, 4 x 4, 4 x 5, 6 x 7 and 5 x 6 window pixels in these examples, in
  // order; only the last is exactly 1.2 times as tall as wide.
  t += "# bars around). So \"nearest\" is 4:3 only at some sizes: a window of\n";
  t += "# 960 x 720: 960 x 600, 1280 x 960: 1280 x 800, 1920 x 1080: 1280 x 1000,\n";
  t += "# 2560 x 1440: 1920 x 1400, and exactly 4:3 at 1600 x 1200: 1600 x 1200.\n";
  t += "scale = \"sharp\"\n\n";
  t += "[play]\n";
  t += "# Pause when the window loses the keyboard focus (it always pauses when minimised).\n";
  t += "pause_on_focus_loss = true\n";
  t += "# The folder of the game's pictures and sprites; empty: the one installed with it.\n";
  t += "data = \"\"\n\n";
  t += "[sound]\n";
  t += "enabled = true\n";
  t += "# 0 (silent) to 100.\n";
  t += "volume = 100\n\n";
  t += "[keys]\n";
  t += "# The PC keys the game reads, and the window's own actions, each with the desktop keys\n";
  t += "# (SDL's key names) that stand for it. Letters and digits go by what the key types on\n";
  t += "# your layout, every other key by its place. A key listed nowhere is the PC key at its\n";
  t += "# place. Alt+Enter always switches full screen.\n";
  // Actions are written as bare keys, so they may hold only letters, digits, underscores and
  // hyphens.
  for (const BindingEntry& e : d.keys) t += e.action + " = " + quotedList(e.names) + "\n";
  t += "\n[gamepad]\n";
  t += "# The same for game controllers: buttons a, b, x, y, back, guide, start, leftstick,\n";
  t += "# rightstick, leftshoulder, rightshoulder, dpup, dpdown, dpleft, dpright, and the\n";
  t += "# directions of the sticks and triggers: leftx-, leftx+, lefty-, lefty+, rightx-, ...,\n";
  t += "# lefttrigger+, righttrigger+.\n";
  for (const BindingEntry& e : d.gamepad) t += e.action + " = " + quotedList(e.names) + "\n";
  return t;
}

std::string defaultSettingsPath() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // A relative or empty value is passed over in favour of HOME. With neither usable the result is
  // empty, which callers must take as no place for the file.
  if (config && *config == '/') return std::string(config) + "/huxlerama/settings.toml";
  const char* home = std::getenv("HOME");
  if (home && *home) return std::string(home) + "/.config/huxlerama/settings.toml";
  return {};
}

}  // namespace hux
