#include "platform/sdl/settings.h"

#include <toml++/toml.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/pc/keyboard.h"

namespace hux {

namespace {

std::string quotedList(const std::vector<std::string>& names) {
  std::string out = "[";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i) out += ", ";
    out += '"' + names[i] + '"';
  }
  return out + "]";
}

class Reader {
 public:
  Reader(const std::string& path, std::vector<std::string>& problems)
      : path_(path), problems_(problems) {}

  void problem(int line, std::string_view key, std::string_view what) {
    std::string l = path_ + ":" + std::to_string(line) + ": ";
    if (!key.empty()) l += std::string(key) + ": ";
    l += std::string(what) + "; the default is used";
    problems_.push_back(std::move(l));
  }
  static int lineOf(const toml::node& n) { return static_cast<int>(n.source().begin.line); }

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
  void unknownKeys(const toml::table& t, const char* table,
                   std::initializer_list<std::string_view> known) {
    for (auto&& [k, v] : t) {
      bool ok = false;
      for (std::string_view name : known) ok = ok || k.str() == name;
      if (!ok)
        problem(lineOf(v), std::string(table) + "." + std::string(k.str()), "no such setting");
    }
  }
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

}  // namespace

std::optional<Scale> scaleFromName(std::string_view name) {
  if (name == "sharp") return Scale::sharp;
  if (name == "nearest") return Scale::nearest;
  if (name == "smooth") return Scale::smooth;
  return std::nullopt;
}

const std::vector<ActionInfo>& actions() {
  static const std::vector<ActionInfo> table = {
      {"up", keys::up, HostAction::none, {"Up"}, {"dpup", "lefty-"}},
      {"down", keys::down, HostAction::none, {"Down"}, {"dpdown", "lefty+"}},
      {"left", keys::left, HostAction::none, {"Left"}, {"dpleft", "leftx-"}},
      {"right", keys::right, HostAction::none, {"Right"}, {"dpright", "leftx+"}},
      {"insert", keys::insert, HostAction::none, {"Insert"}, {"a"}},
      {"end", keys::end, HostAction::none, {"End"}, {"b"}},
      {"space", keys::space, HostAction::none, {"Space"}, {"start"}},
      {"y", keys::letter('y'), HostAction::none, {"y"}, {}},
      {"n", keys::letter('n'), HostAction::none, {"n"}, {}},
      {"pause", 0, HostAction::pause, {"Pause", "Escape"}, {"back"}},
      {"screenshot", 0, HostAction::screenshot, {"F12"}, {}},
      {"fullscreen", 0, HostAction::fullscreen, {"F11"}, {}},
  };
  return table;
}

Settings::Settings() {
  for (const ActionInfo& a : actions()) {
    keys.push_back({a.name, a.keyDefaults, 0});
    gamepad.push_back({a.name, a.padDefaults, 0});
  }
}

SettingsRead parseSettings(std::string_view text, const std::string& path) {
  SettingsRead out;
  out.found = true;
  Reader r(path, out.problems);
  toml::table root;
  try {
    root = toml::parse(text, path);
  } catch (const toml::parse_error& e) {
    out.problems.push_back(path + ":" + std::to_string(e.source().begin.line) + ": " +
                           std::string(e.description()) + "; every setting keeps its default");
    return out;
  }
  Settings& s = out.settings;
  r.unknownKeys(root, "", {"window", "play", "sound", "keys", "gamepad"});
  if (const toml::table* t = r.table(root, "window")) {
    r.unknownKeys(*t, "window", {"width", "height", "x", "y", "fullscreen", "scale"});
    r.integer(*t, "window", "width", kMinWindowWidth, 16384, s.window.width);
    r.integer(*t, "window", "height", kMinWindowHeight, 16384, s.window.height);
    r.integer(*t, "window", "x", -16384, 16384, s.window.x);
    r.integer(*t, "window", "y", -16384, 16384, s.window.y);
    r.boolean(*t, "window", "fullscreen", s.window.fullscreen);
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
    r.integer(*t, "sound", "volume", 0, 100, s.sound.volume);
  }
  if (const toml::table* t = r.table(root, "keys")) r.bindings(*t, "keys", s.keys);
  if (const toml::table* t = r.table(root, "gamepad")) r.bindings(*t, "gamepad", s.gamepad);
  return out;
}

SettingsRead readSettings(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    SettingsRead out;
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) {
      out.problems.push_back(path + ":0: cannot be read; every setting keeps its default");
    }
    return out;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return parseSettings(text.str(), path);
}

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
  for (const BindingEntry& e : d.keys) t += e.action + " = " + quotedList(e.names) + "\n";
  t += "\n[gamepad]\n";
  t += "# The same for game controllers: buttons a, b, x, y, back, guide, start, leftstick,\n";
  t += "# rightstick, leftshoulder, rightshoulder, dpup, dpdown, dpleft, dpright, and the\n";
  t += "# directions of the sticks and triggers: leftx-, leftx+, lefty-, lefty+, rightx-, ...,\n";
  t += "# lefttrigger+, righttrigger+.\n";
  for (const BindingEntry& e : d.gamepad) t += e.action + " = " + quotedList(e.names) + "\n";
  return t;
}

std::string withWindowRemembered(std::string_view text, int width, int height, bool fullscreen) {
  struct Value {
    const char* key;
    std::string value;
    bool done = false;
  };
  Value values[] = {{"width", std::to_string(width)},
                    {"height", std::to_string(height)},
                    {"fullscreen", fullscreen ? "true" : "false"}};
  std::vector<std::string> lines;
  {
    std::size_t at = 0;
    while (at < text.size()) {
      std::size_t end = text.find('\n', at);
      if (end == std::string_view::npos) end = text.size();
      lines.emplace_back(text.substr(at, end - at));
      at = end + 1;
    }
  }
  auto trimmed = [](const std::string& l) {
    std::size_t a = l.find_first_not_of(" \t");
    return a == std::string::npos ? std::string() : l.substr(a);
  };
  bool inWindow = false;
  std::optional<std::size_t> windowHeader, windowEnd;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string t = trimmed(lines[i]);
    if (!t.empty() && t[0] == '[') {
      if (inWindow && !windowEnd) windowEnd = i;
      std::size_t close = t.find(']');
      std::string name = close == std::string::npos ? "" : t.substr(1, close - 1);
      name.erase(0, name.find_first_not_of(" \t"));
      name.erase(name.find_last_not_of(" \t") + 1);
      inWindow = name == "window";
      if (inWindow) windowHeader = i;
      continue;
    }
    if (!inWindow) continue;
    for (Value& v : values) {
      const std::string key = v.key;
      if (t.compare(0, key.size(), key) != 0) continue;
      std::size_t eq = t.find_first_not_of(" \t", key.size());
      if (eq == std::string::npos || t[eq] != '=') continue;
      // Keep the indentation and any comment after the value.
      std::string indent = lines[i].substr(0, lines[i].size() - t.size());
      std::size_t hash = t.find('#', eq);
      std::string comment = hash == std::string::npos ? "" : "  " + t.substr(hash);
      lines[i] = indent + key + " = " + v.value + comment;
      v.done = true;
    }
  }
  if (inWindow && !windowEnd) windowEnd = lines.size();
  std::vector<std::string> missing;
  for (const Value& v : values) {
    if (!v.done) missing.push_back(std::string(v.key) + " = " + v.value);
  }
  if (!windowHeader) {
    if (!lines.empty() && !lines.back().empty()) lines.emplace_back();
    lines.emplace_back("[window]");
    lines.insert(lines.end(), missing.begin(), missing.end());
  } else if (!missing.empty()) {
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(*windowHeader + 1), missing.begin(),
                 missing.end());
  }
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

std::string defaultSettingsPath() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config && *config == '/') return std::string(config) + "/huxlerama/settings.toml";
  const char* home = std::getenv("HOME");
  if (home && *home) return std::string(home) + "/.config/huxlerama/settings.toml";
  return {};
}

std::string writeSettingsFile(const std::string& path, std::string_view text) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path p(path);
  if (p.has_parent_path()) fs::create_directories(p.parent_path(), ec);
  const std::string temporary = path + ".new";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << text;
    out.flush();
    if (!out) {
      std::remove(temporary.c_str());
      return "cannot write " + path;
    }
  }
  fs::rename(temporary, p, ec);
  if (ec) {
    std::remove(temporary.c_str());
    return "cannot write " + path + ": " + ec.message();
  }
  return {};
}

}  // namespace hux
