#pragma once
// The player's side of a real-time host, with no window: what the host hears of its keyboard,
// its pads and its window goes in, and out come the key events the program receives and the
// host's own actions to carry out. The bindings say what each key and control stands for, the
// key router holds PC keys that several of them stand for and keeps keys right across a pause,
// and the pause says when the program's clock stands still.
//
// Every call takes the emulated moment it happened at, as the host stamps it; events appended
// to `out` carry that moment, but for the keys let go during a pause, which go up at the moment
// the clock stopped.

#include <cstdint>
#include <map>
#include <vector>

#include "platform/host.h"
#include "platform/player/axis_directions.h"
#include "platform/player/bindings.h"
#include "platform/player/key_router.h"
#include "platform/player/pause.h"

namespace hux {

class PlayerInput {
 public:
  // What the host is to do: an action of its own, and whether the pause began or ended (at
  // the end the clock goes on from pausedAt()).
  struct Reaction {
    HostAction action = HostAction::none;
    Pause::Change pause = Pause::Change::none;
  };

  explicit PlayerInput(Bindings bindings = Bindings(), bool pauseOnFocusLoss = true)
      : bindings_(std::move(bindings)), pauseOnFocusLoss_(pauseOnFocusLoss) {}

  // New bindings from now on; what is down keeps standing for what it stood for.
  void setBindings(Bindings bindings) { bindings_ = std::move(bindings); }
  const Bindings& bindings() const { return bindings_; }

  // The key at `place` that types `typed` (see Bindings::forKey) went down or up. A key
  // already down (the host's own repeat) changes nothing.
  Reaction key(HostKey place, char typed, bool down, EmuTime at, std::vector<InputEvent>& out);
  // The same for a key the host has taken for `target` itself (Alt+Enter).
  Reaction keyAs(HostKey place, Target target, bool down, EmuTime at, std::vector<InputEvent>& out);
  bool keyDown(HostKey place) const { return router_.down(KeyRouter::keySource(place)); }

  // Pad `pad`'s button went down or up; one of its axes is at `value` (-32768 .. 32767,
  // a trigger 0 .. 32767) now; the pad went away, letting go of all it held.
  Reaction padButton(int pad, int button, bool down, EmuTime at, std::vector<InputEvent>& out);
  Reaction padAxis(int pad, int axis, int value, EmuTime at, std::vector<InputEvent>& out);
  void padGone(int pad, EmuTime at, std::vector<InputEvent>& out);

  // The window lost or got back the keyboard: every key goes up as it is lost (the host hears
  // no more of them), and the game pauses unless the player said not to. Minimised and
  // restored; the page's tab hidden and shown.
  Reaction focus(bool has, EmuTime at, std::vector<InputEvent>& out);
  Reaction minimised(bool is, EmuTime at, std::vector<InputEvent>& out);
  Reaction hidden(bool is, EmuTime at, std::vector<InputEvent>& out);
  // Every reason of the pause ends (a tap on the paused picture).
  Reaction resume(EmuTime at, std::vector<InputEvent>& out);

  bool paused() const { return pause_.paused(); }
  const Pause& pause() const { return pause_; }
  // The moment the clock stopped at, for the last pause.
  EmuTime pausedAt() const { return pausedAt_; }

  // A new machine: nothing held, no pause.
  void reset();

 private:
  Reaction control(std::uint32_t source, Target target, bool down, EmuTime at,
                   std::vector<InputEvent>& out);
  Reaction changed(Pause::Change change, EmuTime at, std::vector<InputEvent>& out);

  Bindings bindings_;
  bool pauseOnFocusLoss_;
  KeyRouter router_;
  Pause pause_;
  EmuTime pausedAt_ = 0;
  std::map<std::pair<int, int>, AxisDirections> axes_;  // by pad and axis
};

}  // namespace hux
