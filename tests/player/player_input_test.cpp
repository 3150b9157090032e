// The player's side as a host feeds it: keys, pad controls and the window's news in, the
// program's key events and the pause out, with the rule for keys held across a pause.

#include "platform/player/player_input.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/pc/keyboard.h"

namespace hux {
namespace {

using Kind = InputEvent::Kind;
using Change = Pause::Change;
// Checks how keys, pad controls and window changes become the program's key events and pauses, at
// two levels. The KeyRouter tests press and release sources directly, passing the paused flag and
// the time by hand. The PlayerInput tests make the calls a host would make, mostly as tables of
// steps, and compare the reaction, the events and the paused state. Both levels append events to a
// vector the caller owns, and Seen holds the kind, key and time of an event so that whole lists
// can be compared and printed.
struct Seen {
  Kind kind;
  PcKey key;
  EmuTime at;
  bool operator==(const Seen&) const = default;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Seen;
// without it a failed comparison would not print readable events.
void PrintTo(const Seen& s, std::ostream* os) {
  *os << (s.kind == Kind::keyDown ? "down " : "up ") << s.key << " at " << s.at;
}
// Order is kept, so comparing the lists also checks which event came first.
std::vector<Seen> seen(const std::vector<InputEvent>& events) {
  std::vector<Seen> out;
  for (const InputEvent& e : events) out.push_back({e.kind, e.key, e.at});
  return out;
}
Seen down(PcKey key, EmuTime at) {
  return {Kind::keyDown, key, at};
}
Seen up(PcKey key, EmuTime at) {
  return {Kind::keyUp, key, at};
}

// A key goes down with the first source that holds it and up when the last one lets go, so the
// router has to remember sources and not only keys.
TEST(KeyRouter, TwoControlsOfOneKeyMakeOnePressAndOneRelease) {
  KeyRouter r;
  std::vector<InputEvent> out;
  // The source says which physical control is meant and is separate from the key it stands for;
  // here two different sources both stand for Right.
  const std::uint32_t arrow = KeyRouter::keySource(keys::right);
  const std::uint32_t pad = KeyRouter::padSource(3, padDpRight);
  r.press(arrow, keys::right, false, 10, out);
  r.press(pad, keys::right, false, 20, out);
  r.press(arrow, keys::right, false, 25, out);  // the desktop's repeat
  // No event comes at 30, because the pad still holds the key. Had the repeat at 25 counted as
  // another hold, the arrow would still be held after this one release and the key would never go
  // up.
  r.release(arrow, false, 30, out);
  r.release(pad, false, 40, out);
  EXPECT_EQ(seen(out), (std::vector<Seen>{down(keys::right, 10), up(keys::right, 40)}));
  // A gamepad unplugged while its button is held lets the key go.
  out.clear();
  r.press(pad, keys::right, false, 50, out);
  // The 3 is the pad number given to padSource above, so this lets go of that pad's button. The
  // release at 70 then finds nothing held and must not send a second up.
  r.releaseDevice(3, false, 60, out);
  r.release(pad, false, 70, out);
  EXPECT_EQ(seen(out), (std::vector<Seen>{down(keys::right, 50), up(keys::right, 60)}));
}

// The time passed while paused stays at 100, the moment the pause began, since the program's clock
// stands still in between.
TEST(KeyRouter, NothingPressedOrReleasedInAPauseReachesTheGameAndNoKeyStaysStuck) {
  const std::uint32_t left = KeyRouter::keySource(keys::left);
  const std::uint32_t ins = KeyRouter::keySource(keys::insert);
  const std::uint32_t upKey = KeyRouter::keySource(keys::up);
  KeyRouter r;
  std::vector<InputEvent> out;
  r.press(left, keys::left, false, 10, out);  // held into the pause, let go in it
  r.press(upKey, keys::up, false, 11, out);   // held through the whole pause
  // Paused at 100.
  r.release(left, true, 100, out);
  r.press(ins, keys::insert, true, 100, out);  // pressed in the pause, held past it
  r.press(left, keys::left, true, 100, out);   // pressed again in the pause
  // Settles the keys held before the pause against what is still held now: Left was let go, so its
  // up is stamped 100, while Up is still held and stays down.
  r.resume(100, out);
  r.release(ins, false, 150, out);
  r.release(left, false, 160, out);
  r.release(upKey, false, 170, out);
  // Left's second press began in the pause, so neither it nor its release at 160 shows. Insert is
  // missing altogether: the program never saw it go down, so it must not see it go up at 150.
  EXPECT_EQ(seen(out), (std::vector<Seen>{down(keys::left, 10), down(keys::up, 11),
                                          up(keys::left, 100), up(keys::up, 170)}));
}

// One thing the host heard, at a moment, and what must come of it.
struct Step {
  // Makes one host call at the given time, appends any key events to the vector and returns the
  // reaction.
  std::function<PlayerInput::Reaction(PlayerInput&, EmuTime, std::vector<InputEvent>&)> act;
  EmuTime at;
  // With the defaults, a row of only a call and a time means that the pause does not change, no
  // event comes out and the player is not paused afterwards.
  Change change = Change::none;
  std::vector<Seen> events = {};
  // The state after the step: true on the step that begins a pause, false on the one that ends it.
  bool paused = false;
};
using Act = decltype(Step::act);
// The zero is the typed character, left out so that the binding goes by the key's place. The
// arguments are captured by copy because the step runs long after this function has returned.
Act key(HostKey place, bool isDown) {
  return [=](PlayerInput& p, EmuTime at, std::vector<InputEvent>& out) {
    return p.key(place, 0, isDown, at, out);
  };
}
// Buttons, axes and padGone all use pad 0, so pulling the pad out lets go of what earlier steps
// pressed on it.
Act button(int b, bool isDown) {
  return [=](PlayerInput& p, EmuTime at, std::vector<InputEvent>& out) {
    return p.padButton(0, b, isDown, at, out);
  };
}
// Takes the raw stick value. A swing from 30000 to -30000 in one call lets go of one direction
// before it presses the other.
Act axis(int a, int value) {
  return [=](PlayerInput& p, EmuTime at, std::vector<InputEvent>& out) {
    return p.padAxis(0, a, value, at, out);
  };
}
// The call itself returns nothing, so an empty reaction stands in and the step expects no change
// to the pause.
Act padGone() {
  return [](PlayerInput& p, EmuTime at, std::vector<InputEvent>& out) {
    p.padGone(0, at, out);
    return PlayerInput::Reaction{};
  };
}
Act focus(bool has) {
  return [=](PlayerInput& p, EmuTime at, std::vector<InputEvent>& out) {
    return p.focus(has, at, out);
  };
}
Act minimised(bool is) {
  return [=](PlayerInput& p, EmuTime at, std::vector<InputEvent>& out) {
    return p.minimised(is, at, out);
  };
}
Act hidden(bool is) {
  return [=](PlayerInput& p, EmuTime at, std::vector<InputEvent>& out) {
    return p.hidden(is, at, out);
  };
}
// Resumes outright, whatever reasons are holding the pause.
Act tap() {
  return [](PlayerInput& p, EmuTime at, std::vector<InputEvent>& out) { return p.resume(at, out); };
}

// A release inside a pause sends nothing until the resume, and is then stamped with the moment the
// pause began. With Right down at 10, a pause at 100, the release at 150 and the resume at 300,
// the step at 300 yields an up at 100.
TEST(PlayerInput, ThePauseAndItsReasonsAndTheKeysHeldAcrossIt) {
  constexpr HostKey esc = keys::escape, right = keys::right, ins = keys::insert;
  // The window's reasons add up, and the pause ends when the last of them is gone. The pause key
  // or a tap clears them all at once, so a window restored afterwards changes nothing. Losing the
  // focus also lets go of the keyboard's keys, at once if the game is running, or at the resume
  // with the time the pause began.
  struct Case {
    const char* what;
    std::vector<Step> steps;
    // When false, losing the focus begins no pause but still lets go of the keys.
    bool pauseOnFocusLoss = true;
  };
  const Case cases[] = {
      {"the pause key begins and ends it, and never reaches the game",
       {{key(esc, true), 10, Change::began, {}, true},
        {key(esc, true), 11, Change::none, {}, true},  // the desktop's repeat
        {key(esc, false), 20, Change::none, {}, true},
        {key(kPauseKey, true), 30, Change::ended},
        {key(kPauseKey, false), 40}}},
      {"a key held into the pause and let go in it goes up at the moment the clock stopped",
       {{key(right, true), 10, Change::none, {down(keys::right, 10)}},
        {key(esc, true), 100, Change::began, {}, true},
        {key(esc, false), 101, Change::none, {}, true},
        {key(right, false), 150, Change::none, {}, true},
        {key(esc, true), 300, Change::ended, {up(keys::right, 100)}}}},
      {"a key held through the whole pause stays down",
       {{key(right, true), 10, Change::none, {down(keys::right, 10)}},
        {key(esc, true), 100, Change::began, {}, true},
        {key(esc, false), 101, Change::none, {}, true},
        {key(esc, true), 300, Change::ended},
        {key(right, false), 400, Change::none, {up(keys::right, 400)}}}},
      {"a key pressed in the pause is nothing up to its release",
       {{key(esc, true), 100, Change::began, {}, true},
        {key(esc, false), 101, Change::none, {}, true},
        {key(ins, true), 120, Change::none, {}, true},
        {key(esc, true), 200, Change::ended},
        {key(ins, false), 250},
        {key(ins, true), 260, Change::none, {down(keys::insert, 260)}}}},
      {"minimised and restored",
       {{minimised(true), 10, Change::began, {}, true}, {minimised(false), 20, Change::ended}}},
      {"two reasons: it goes on when the last ends",
       {{focus(false), 10, Change::began, {}, true},
        {hidden(true), 20, Change::none, {}, true},
        {focus(true), 30, Change::none, {}, true},
        {hidden(false), 40, Change::ended}}},
      {"the pause key ends a pause whatever began it",
       {{minimised(true), 10, Change::began, {}, true},
        {key(esc, true), 20, Change::ended},
        {minimised(false), 30}}},
      {"a tap on the paused picture ends every reason",
       {{key(esc, true), 10, Change::began, {}, true},
        {key(esc, false), 11, Change::none, {}, true},
        {hidden(true), 20, Change::none, {}, true},
        {tap(), 30, Change::ended}}},
      {"the keyboard lost lets go of its keys at once, and pauses",
       {{key(right, true), 10, Change::none, {down(keys::right, 10)}},
        {focus(false), 50, Change::began, {up(keys::right, 50)}, true},
        {key(right, false), 60, Change::none, {}, true},
        {focus(true), 90, Change::ended}}},
      {"the keyboard lost in a pause: its keys go up at the resume",
       {{key(right, true), 10, Change::none, {down(keys::right, 10)}},
        {key(esc, true), 20, Change::began, {}, true},
        {key(esc, false), 21, Change::none, {}, true},
        {focus(false), 30, Change::none, {}, true},
        {key(esc, true), 40, Change::ended, {up(keys::right, 20)}},
        {focus(true), 50}}},
      {"without pausing on focus loss the keys still go up",
       {{key(right, true), 10, Change::none, {down(keys::right, 10)}},
        {focus(false), 50, Change::none, {up(keys::right, 50)}},
        {focus(true), 90}},
       false},
      {"the pad's back button pauses, and its Y and X answer the question",
       {{button(padBack, true), 10, Change::began, {}, true},
        {button(padBack, false), 20, Change::none, {}, true},
        {button(padBack, true), 30, Change::ended},
        {button(padY, true), 40, Change::none, {down(keys::letter('y'), 40)}},
        {button(padY, false), 50, Change::none, {up(keys::letter('y'), 50)}},
        {button(padX, true), 60, Change::none, {down(keys::letter('n'), 60)}}}},
      {"a stick held into the pause and let go in it",
       {{axis(padLeftX, 32767), 10, Change::none, {down(keys::right, 10)}},
        {hidden(true), 20, Change::began, {}, true},
        {axis(padLeftX, 0), 30, Change::none, {}, true},
        {hidden(false), 40, Change::ended, {up(keys::right, 20)}}}},
      {"a pad pulled out in the pause",
       {{button(padDpRight, true), 10, Change::none, {down(keys::right, 10)}},
        {key(esc, true), 20, Change::began, {}, true},
        {key(esc, false), 21, Change::none, {}, true},
        {padGone(), 30, Change::none, {}, true},
        {key(esc, true), 40, Change::ended, {up(keys::right, 20)}},
        {button(padDpRight, false), 50}}},
      {"the keyboard and the pad hold one key: it goes up when both let go",
       {{key(right, true), 10, Change::none, {down(keys::right, 10)}},
        {axis(padLeftX, 30000), 20},
        {key(right, false), 30},
        {axis(padLeftX, -30000), 40, Change::none, {up(keys::right, 40), down(keys::left, 40)}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new player for each case, so no held key or pause reason carries over from the one before.
    PlayerInput p(Bindings(), c.pauseOnFocusLoss);
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      SCOPED_TRACE("step " + std::to_string(i + 1));
      const Step& s = c.steps[i];
      // Emptied for each step, so a row lists only the events that its own call caused.
      std::vector<InputEvent> out;
      const PlayerInput::Reaction r = s.act(p, s.at, out);
      EXPECT_EQ(r.pause, s.change);
      // The pause is reported through the pause field alone, even though the bindings name it as a
      // host action.
      EXPECT_EQ(r.action, HostAction::none);
      EXPECT_EQ(seen(out), s.events);
      EXPECT_EQ(p.paused(), s.paused);
    }
  }
}

TEST(PlayerInput, HostActionsGoToTheHostAndNewBindingsTakeTheNextPress) {
  PlayerInput p;
  std::vector<InputEvent> out;
  EXPECT_EQ(p.key(keys::f12, 0, true, 10, out).action, HostAction::screenshot);
  // Without a release in between, a second press is a repeat and must not take a second
  // screenshot.
  EXPECT_EQ(p.key(keys::f12, 0, true, 11, out).action, HostAction::none);  // the repeat
  // keyAs is given the target by the caller, so Enter means fullscreen here. Its release goes
  // through the plain key call and must not send an up for Enter.
  EXPECT_EQ(p.keyAs(keys::enter, {0, HostAction::fullscreen}, true, 12, out).action,
            HostAction::fullscreen);
  p.key(keys::enter, 0, false, 13, out);
  EXPECT_TRUE(out.empty());

  // Insert held while it is bound anew still lets go of what it stood for.
  const HostKey z = keyNamed("Z").value();
  p.key(keys::insert, 0, true, 20, out);
  std::vector<BindingEntry> k = defaultKeyEntries();
  // Relies on the order of the default entries: number 4 is the one for Insert, which is why z
  // gives Insert at 40.
  k[4].names = {"z"};
  std::vector<std::string> problems;
  p.setBindings(Bindings(k, defaultPadEntries(), "", problems));
  p.key(keys::insert, 0, false, 30, out);
  p.key(z, 'z', true, 40, out);
  EXPECT_EQ(seen(out), (std::vector<Seen>{down(keys::insert, 20), up(keys::insert, 30),
                                          down(keys::insert, 40)}));

  // A new machine: nothing held from the last one.
  out.clear();
  p.key(keys::escape, 0, true, 50, out);
  // Drops both the pause just begun and the hold on z, which has been down since 40. If the hold
  // were kept, the release at 60 would send the new machine an up for a key it never saw pressed.
  p.reset();
  EXPECT_FALSE(p.paused());
  p.key(z, 'z', false, 60, out);
  EXPECT_TRUE(out.empty());
}

}  // namespace
}  // namespace hux
