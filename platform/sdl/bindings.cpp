/*
 * Turns the key and gamepad names of the settings into four maps from SDL codes to targets, then
 * answers lookups from them. Both constructors run bind() once, which pairs settings entries with
 * actions() by index, so the two lists must keep the same order. The lookups change nothing; an
 * unbound key falls back to a PC key, an unbound button or axis to an empty target.
 */
#include "platform/sdl/bindings.h"

#include <SDL.h>

#include <cctype>

#include "platform/sdl/scancodes.h"

namespace hux {

namespace {

// Letters and digits, by what they type: SDL's keycode for them is the character itself.
bool typesItself(int keycode) {
  return (keycode >= 'a' && keycode <= 'z') || (keycode >= '0' && keycode <= '9');
}

// The place of a US keyboard's letter or digit key.
int placeOf(int keycode) {
  // SDL numbers its digit keys 1 to 9 and then 0, so 0 needs a case of its own; '3' gives
  // SDL_SCANCODE_1 + 2. Call this after typesItself() has accepted the keycode.
  if (keycode >= 'a' && keycode <= 'z') return SDL_SCANCODE_A + (keycode - 'a');
  if (keycode == '0') return SDL_SCANCODE_0;
  return SDL_SCANCODE_1 + (keycode - '1');
}

Target targetOf(const ActionInfo& a) {
  return {a.key, a.action};
}

}  // namespace

Bindings::Bindings() {
  std::vector<std::string> ignored;
  bind(Settings{}, "", ignored);
}

Bindings::Bindings(const Settings& settings, const std::string& path,
                   std::vector<std::string>& problems) {
  bind(settings, path, problems);
}

void Bindings::bind(const Settings& settings, const std::string& path,
                    std::vector<std::string>& problems) {
  const std::vector<ActionInfo>& all = actions();
  auto problem = [&](const BindingEntry& e, const char* table, const std::string& what) {
    problems.push_back(path + ":" + std::to_string(e.line) + ": " + table + "." + e.action + ": " +
                       what + "; left unbound");
  };
  auto claim = [&](std::map<int, Target>& map, int code, Target t, const BindingEntry& e,
                   const char* table, const std::string& name) {
    // emplace leaves an existing entry alone, so the first claim on a control stays. The same
    // target claimed again passes silently; a different one is reported.
    auto [it, fresh] = map.emplace(code, t);
    if (!fresh && it->second != t) problem(e, table, "\"" + name + "\" is bound already");
  };
  for (std::size_t i = 0; i < all.size() && i < settings.keys.size(); ++i) {
    const BindingEntry& e = settings.keys[i];
    for (const std::string& name : e.names) {
      // A single letter or digit is stored by keycode in lower case, so "Y" and "y" are one key;
      // other names go by place.
      if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0]))) {
        const int keycode = std::tolower(static_cast<unsigned char>(name[0]));
        claim(byKeycode_, keycode, targetOf(all[i]), e, "keys", name);
        continue;
      }
      const SDL_Scancode code = SDL_GetScancodeFromName(name.c_str());
      if (code == SDL_SCANCODE_UNKNOWN) {
        problem(e, "keys", "no desktop key is named \"" + name + "\"");
        continue;
      }
      claim(byScancode_, code, targetOf(all[i]), e, "keys", name);
    }
  }
  for (std::size_t i = 0; i < all.size() && i < settings.gamepad.size(); ++i) {
    const BindingEntry& e = settings.gamepad[i];
    for (const std::string& name : e.names) {
      const char last = name.empty() ? 0 : name.back();
      // A final sign picks the axis direction, packed as axis * 2 plus 1 for positive: axis 1
      // gives 2 for "-" and 3 for "+". forAxis() must build its key the same way.
      if (last == '+' || last == '-') {
        const std::string axisName = name.substr(0, name.size() - 1);
        const SDL_GameControllerAxis axis = SDL_GameControllerGetAxisFromString(axisName.c_str());
        if (axis != SDL_CONTROLLER_AXIS_INVALID) {
          claim(byAxis_, axis * 2 + (last == '+'), targetOf(all[i]), e, "gamepad", name);
          continue;
        }
      } else {
        const SDL_GameControllerButton button = SDL_GameControllerGetButtonFromString(name.c_str());
        if (button != SDL_CONTROLLER_BUTTON_INVALID) {
          claim(byButton_, button, targetOf(all[i]), e, "gamepad", name);
          continue;
        }
      }
      problem(e, "gamepad", "no gamepad control is named \"" + name + "\"");
    }
  }
}

Target Bindings::forKey(int scancode, int keycode) const {
  if (typesItself(keycode)) {
    if (auto it = byKeycode_.find(keycode); it != byKeycode_.end()) return it->second;
    if (auto it = byScancode_.find(scancode); it != byScancode_.end()) return it->second;
    // Unbound, the letter typed decides: on a German layout the key typing z sits at the US place
    // of Y and still gives the PC's Z.
    return {pcKeyFromScancode(placeOf(keycode)), HostAction::none};
  }
  if (auto it = byScancode_.find(scancode); it != byScancode_.end()) return it->second;
  return {pcKeyFromScancode(scancode), HostAction::none};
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
