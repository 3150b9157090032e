#pragma once
// Whether the game stands paused, and why: the player's pause key, the window losing the
// keyboard, the window minimised, the page's tab hidden. Each reason ends by itself (the focus
// back, the window restored, the tab shown), and the pause lasts while any holds; the pause key
// ends any pause, whatever began it, and begins one of its own otherwise.

#include <cstdint>

namespace hux {

enum class PauseReason : std::uint8_t { key = 1, focus = 2, minimised = 4, hidden = 8 };

class Pause {
 public:
  enum class Change : std::uint8_t { none, began, ended };

  // `reason` begins (on) or ends.
  Change set(PauseReason reason, bool on) {
    const auto bit = static_cast<std::uint8_t>(reason);
    return become(on ? (reasons_ | bit) : (reasons_ & ~bit));
  }
  // The pause key.
  Change toggle() { return become(paused() ? 0 : static_cast<unsigned>(PauseReason::key)); }
  // Every reason ends (a tap on the paused picture).
  Change clear() { return become(0); }

  bool paused() const { return reasons_ != 0; }
  bool has(PauseReason reason) const { return (reasons_ & static_cast<std::uint8_t>(reason)) != 0; }

 private:
  Change become(unsigned reasons) {
    const bool was = paused();
    reasons_ = static_cast<std::uint8_t>(reasons);
    if (was == paused()) return Change::none;
    return was ? Change::ended : Change::began;
  }

  std::uint8_t reasons_ = 0;
};

}  // namespace hux
