/*
 * Reads the player's stored key and pad choices over the defaults, and lists the actions for a
 * page. StoredBindings starts out full of defaults, and readTable() replaces an action's names
 * only once its whole list has proved usable, so a bad part leaves its default standing and adds a
 * line to problems.
 */
#include "platform/player/stored_bindings.h"

#include <cctype>
#include <nlohmann/json.hpp>

#include "platform/player/key_names.h"

namespace hux {

namespace {

using Json = nlohmann::json;

bool isKeyName(const std::string& n) {
  // The cast matters: isalnum is undefined for negative values, which a plain char may hold.
  return (n.size() == 1 && std::isalnum(static_cast<unsigned char>(n[0]))) || keyNamed(n);
}
bool isPadName(const std::string& n) {
  return padControlNamed(n).has_value();
}

void readTable(const Json& root, const char* table, std::vector<BindingEntry>& entries,
               bool (*known)(const std::string&), std::vector<std::string>& problems) {
  auto problem = [&](const std::string& key, const std::string& what) {
    problems.push_back(std::string(table) + (key.empty() ? "" : "." + key) + ": " + what +
                       "; the default is used");
  };
  auto it = root.find(table);
  // A missing table is no problem, since nothing in it was changed.
  if (it == root.end()) return;
  if (!it->is_object()) {
    problem("", "not a table");
    return;
  }
  for (const auto& [action, value] : it->items()) {
    BindingEntry* entry = nullptr;
    // Only actions already among the entries can be set; an unknown one is reported and adds
    // nothing.
    for (BindingEntry& e : entries) {
      if (e.action == action) entry = &e;
    }
    if (!entry) {
      problem(action, "no such key or action");
      continue;
    }
    bool ok = value.is_array();
    std::vector<std::string> names;
    std::string unknown;
    // A value that is not a list is swapped for an empty one, so the loop is skipped and the
    // message below tells of it. An empty list passes and leaves the action with no names.
    for (const Json& n : ok ? value : Json::array()) {
      if (!n.is_string()) {
        ok = false;
        break;
      }
      names.push_back(n.get<std::string>());
      if (unknown.empty() && !known(names.back())) unknown = names.back();
    }
    // The shape is judged before the names: a list with both an unknown name and a number is
    // reported as not a list of names.
    if (!ok) {
      problem(action, "not a list of names");
    } else if (!unknown.empty()) {
      problem(action, std::string("nothing is named \"") + unknown + "\"");
    } else {
      entry->names = std::move(names);
    }
  }
}

}  // namespace

StoredBindings readStoredBindings(std::string_view json) {
  StoredBindings out;
  // The false turns exceptions off: text that does not parse comes back as a discarded value.
  const Json root = Json::parse(json, nullptr, false);
  if (root.is_discarded() || !root.is_object()) {
    out.problems.push_back("the stored keys cannot be read; every key has its default");
    return out;
  }
  readTable(root, "keys", out.keys, &isKeyName, out.problems);
  readTable(root, "gamepad", out.gamepad, &isPadName, out.problems);
  return out;
}

std::string actionsJson() {
  Json all = Json::array();
  for (const ActionInfo& a : actions()) {
    // Pairs that each begin with a string are taken by the library as an object, not as a list of
    // lists.
    all.push_back({{"name", a.name}, {"keys", a.keyDefaults}, {"gamepad", a.padDefaults}});
  }
  return all.dump();
}

}  // namespace hux
