/*
 * Turns what the host reports into key events and reactions. Keys, buttons and axis directions
 * each become a source id and meet in control(), which feeds the router or picks out a host
 * action; window changes and the pause key meet in changed(), which keeps the router in step with
 * the pause. Bindings are consulted only on a press, because the router remembers what each held
 * source stands for.
 */
#include "platform/player/player_input.h"

namespace hux {

namespace {

// A pad's controls as the key router's sources: its buttons by number, then two directions for
// each axis.
constexpr int kFirstAxisControl = 32;

// Buttons number 0 to 20, so starting at 32 keeps axes clear of them: axis 4 pushed positive is
// control 32 + 8 + 1 = 41. The highest, 43, stays within the eight bits below the device number.
std::uint32_t axisSource(int pad, int axis, bool positive) {
  return KeyRouter::padSource(pad, kFirstAxisControl + axis * 2 + (positive ? 1 : 0));
}

}  // namespace

PlayerInput::Reaction PlayerInput::changed(Pause::Change change, EmuTime at,
                                           std::vector<InputEvent>& out) {
  // A second reason joining a pause reports no change, so the moment of the first one stands.
  if (change == Pause::Change::began) pausedAt_ = at;
  if (change == Pause::Change::ended) router_.resume(pausedAt_, out);
  return {HostAction::none, change};
}

PlayerInput::Reaction PlayerInput::control(std::uint32_t source, Target t, bool down, EmuTime at,
                                           std::vector<InputEvent>& out) {
  if (!down) {
    router_.release(source, paused(), at, out);
    return {};
  }
  // The router ignores repeats by itself, but an action would fire again: holding the pause key
  // would flip the pause at each repeat.
  if (router_.down(source)) return {};
  if (t.action == HostAction::none) {
    router_.press(source, t.key, paused(), at, out);
    return {};
  }
  // Recorded with key 0, the source counts as down, so repeats are caught and its release sends no
  // event.
  router_.press(source, 0, paused(), at, out);
  if (t.action != HostAction::pause) return {t.action, Pause::Change::none};
  return changed(pause_.toggle(), at, out);
}

PlayerInput::Reaction PlayerInput::key(HostKey place, char typed, bool down, EmuTime at,
                                       std::vector<InputEvent>& out) {
  // A release stands for what the press stood for, whatever the bindings say now.
  const Target t = down ? bindings_.forKey(place, typed) : Target{};
  return control(KeyRouter::keySource(place), t, down, at, out);
}

// Uses the same source id as key(), so a release reported through either one ends the press.
PlayerInput::Reaction PlayerInput::keyAs(HostKey place, Target target, bool down, EmuTime at,
                                         std::vector<InputEvent>& out) {
  return control(KeyRouter::keySource(place), target, down, at, out);
}

PlayerInput::Reaction PlayerInput::padButton(int pad, int button, bool down, EmuTime at,
                                             std::vector<InputEvent>& out) {
  const Target t = down ? bindings_.forButton(button) : Target{};
  return control(KeyRouter::padSource(pad, button), t, down, at, out);
}

PlayerInput::Reaction PlayerInput::padAxis(int pad, int axis, int value, EmuTime at,
                                           std::vector<InputEvent>& out) {
  AxisDirections::Change changes[2];
  // A first report from an axis creates its state. One move can change both directions, hence room
  // for two.
  const int n = axes_[{pad, axis}].move(value, changes);
  Reaction r;
  for (int i = 0; i < n; ++i) {
    const bool down = changes[i].down, positive = changes[i].positive;
    const Target t = down ? bindings_.forAxis(axis, positive) : Target{};
    const Reaction one = control(axisSource(pad, axis, positive), t, down, at, out);
    // Releases return an empty reaction, so they must not overwrite what a press in the same move
    // produced.
    if (one.action != HostAction::none) r.action = one.action;
    if (one.pause != Pause::Change::none) r.pause = one.pause;
  }
  return r;
}

void PlayerInput::padGone(int pad, EmuTime at, std::vector<InputEvent>& out) {
  router_.releaseDevice(pad, paused(), at, out);
  // Dropping the axis states makes a pad that later gets this number start afresh.
  for (auto it = axes_.begin(); it != axes_.end();) {
    it = it->first.first == pad ? axes_.erase(it) : std::next(it);
  }
}

PlayerInput::Reaction PlayerInput::focus(bool has, EmuTime at, std::vector<InputEvent>& out) {
  // Must precede the pause: while still running, the key-ups go out at once, stamped `at`, instead
  // of waiting for the resume. Pad controls stay held.
  if (!has) router_.releaseKeys(paused(), at, out);
  // Regaining focus clears the reason whatever the setting; if it was never set, nothing changes.
  if (has || pauseOnFocusLoss_) return changed(pause_.set(PauseReason::focus, !has), at, out);
  return {};
}

PlayerInput::Reaction PlayerInput::minimised(bool is, EmuTime at, std::vector<InputEvent>& out) {
  return changed(pause_.set(PauseReason::minimised, is), at, out);
}

PlayerInput::Reaction PlayerInput::hidden(bool is, EmuTime at, std::vector<InputEvent>& out) {
  return changed(pause_.set(PauseReason::hidden, is), at, out);
}

PlayerInput::Reaction PlayerInput::resume(EmuTime at, std::vector<InputEvent>& out) {
  return changed(pause_.clear(), at, out);
}

// Sends no key-ups and reports no end of pause. The bindings, the focus setting and pausedAt_
// survive.
void PlayerInput::reset() {
  router_.clear();
  pause_ = Pause();
  axes_.clear();
}

}  // namespace hux
