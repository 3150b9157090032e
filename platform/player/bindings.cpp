/*
 * Turns the bound names of each action into lookup tables and answers, for a key, button or axis
 * direction, which Target it stands for. The constructor fills four maps, for typed characters,
 * key places, buttons and axis directions, and the lookups only read them. The first claim on a
 * code wins, so the order of claims decides every conflict. Unbound keys mostly pass through as
 * themselves, while unbound pad controls give a default Target.
 */
#include "platform/player/bindings.h"

#include <cctype>

namespace hux {

namespace {

bool typesItself(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

}  // namespace

Bindings::Bindings() {
  std::vector<std::string> ignored;
  *this = Bindings(defaultKeyEntries(), defaultPadEntries(), "", ignored);
}

// Entries are matched to actions() by position, not by their action name, so both lists must keep
// its order. Bad names and conflicts are appended to `problems` and the rest still gets bound.
Bindings::Bindings(const std::vector<BindingEntry>& keys, const std::vector<BindingEntry>& pads,
                   const std::string& path, std::vector<std::string>& problems) {
  const std::vector<ActionInfo>& all = actions();
  auto problem = [&](const BindingEntry& e, const char* table, const std::string& what) {
    std::string where = path.empty() ? "" : path + ":" + std::to_string(e.line) + ": ";
    problems.push_back(where + table + "." + e.action + ": " + what + "; left unbound");
  };
  auto claim = [&](std::map<int, Target>& map, int code, Target t, const BindingEntry& e,
                   const char* table, const std::string& name, bool quietly) {
    auto [it, fresh] = map.emplace(code, t);
    // The same target claimed twice is harmless, so a name repeated within one action is not
    // reported.
    if (!fresh && it->second != t && !quietly) {
      problem(e, table, "\"" + name + "\" is bound already");
    }
  };
  // The player's own choices first: a default that names a key or control the player gave to
  // another action yields to it without a word.
  for (const bool defaults : {false, true}) {
    for (std::size_t i = 0; i < all.size() && i < keys.size(); ++i) {
      const BindingEntry& e = keys[i];
      // With pause bound to F5 and quick_save left at its default F5, pause claims it in the first
      // pass and quick_save silently loses it in the second.
      if ((e.names == all[i].keyDefaults) != defaults) continue;
      const Target t{all[i].key, all[i].action};
      for (const std::string& name : e.names) {
        // A single letter or digit is bound by what it types, lower-cased to match typesItself;
        // longer names are bound by place.
        if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0]))) {
          claim(byTyped_, std::tolower(static_cast<unsigned char>(name[0])), t, e, "keys", name,
                defaults);
        } else if (const std::optional<HostKey> place = keyNamed(name)) {
          claim(byPlace_, *place, t, e, "keys", name, defaults);
        } else {
          problem(e, "keys", "no desktop key is named \"" + name + "\"");
        }
      }
    }
    for (std::size_t i = 0; i < all.size() && i < pads.size(); ++i) {
      const BindingEntry& e = pads[i];
      if ((e.names == all[i].padDefaults) != defaults) continue;
      const Target t{all[i].key, all[i].action};
      for (const std::string& name : e.names) {
        const std::optional<PadControl> c = padControlNamed(name);
        if (!c) {
          problem(e, "gamepad", "no gamepad control is named \"" + name + "\"");
        } else if (c->isAxis) {
          // Two codes per axis: axis 1 gives 2 for negative and 3 for positive. forAxis must
          // compute the same.
          claim(byAxis_, c->index * 2 + (c->positive ? 1 : 0), t, e, "gamepad", name, defaults);
        } else {
          claim(byButton_, c->index, t, e, "gamepad", name, defaults);
        }
      }
    }
  }
}

Target Bindings::forKey(HostKey place, char typed) const {
  // The typed character outranks the place, so letter bindings follow the keyboard's layout.
  if (typesItself(typed)) {
    if (auto it = byTyped_.find(typed); it != byTyped_.end()) return it->second;
    if (auto it = byPlace_.find(place); it != byPlace_.end()) return it->second;
    // The PC key that types it on a US keyboard, which is what the game reads letters by.
    return {keyNamed(std::string_view(&typed, 1)).value_or(0), HostAction::none};
  }
  if (auto it = byPlace_.find(place); it != byPlace_.end()) return it->second;
  return {place == kPauseKey ? PcKey{0} : place, HostAction::none};
}

Target Bindings::forButton(int button) const {
  auto it = byButton_.find(button);
  return it == byButton_.end() ? Target{} : it->second;
}

Target Bindings::forAxis(int axis, bool positive) const {
  auto it = byAxis_.find(axis * 2 + (positive ? 1 : 0));
  return it == byAxis_.end() ? Target{} : it->second;
}

}  // namespace hux
