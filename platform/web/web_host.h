#pragma once
// The host in a browser page: the program's monitor on a canvas, its keyboard from the page's key
// events and its speaker through WebAudio, all in real time. The emulated clock is tied to
// performance.now(); while the program waits, the host sleeps in emscripten_sleep, which hands
// the browser back its event loop (the program is built with ASYNCIFY for that).
//
// The page's own script (apps/web/app.js) is the other half: it owns the canvas and the audio
// graph, and hands over what the page hears of its keys, pads, focus and tab as it comes. What
// those stand for, the keys held across a pause and the pause itself are the player's side's,
// as on the desktop. Nothing here is needed by a desktop build.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/capture.h"
#include "platform/host.h"
#include "platform/player/player_input.h"

namespace hux {

class WebHost : public Host {
 public:
  WebHost();

  bool hasDisplay() const override { return true; }
  bool hasAudio() const override { return true; }
  // Sleeps until the real time of `until` and returns early when keys arrive, stamped with the
  // emulated moment they came. While paused it does not return: time stands still and goes on
  // from the moment it stopped at. After any lag over kMaxLagNs the clock is tied anew at `from`
  // instead of running fast to catch up.
  EmuTime idle(EmuTime from, EmuTime until, std::vector<InputEvent>& events) override;
  // Draws the changed part onto the page's 320 x 200 canvas at once.
  void present(EmuTime at, const std::uint8_t* pixels, const std::uint8_t* dac,
               const ScreenRect& changed) override;
  void videoMode(EmuTime at, std::uint8_t mode) override;
  // Places the change on the audio clock at the real moment `at` falls on.
  void speaker(EmuTime at, std::uint32_t divisor) override;
  // A line in the page's text panel (and on the console).
  void textLine(std::string_view line, bool error) override;
  // A line of the page's own in the text panel, not the program's: not among lines().
  void notice(std::string_view line);

  static constexpr EmuTime kMaxLagNs = 100 * kNsPerMs;

  // A new run of the program: its clock starts at 0 now; the lines and tones of the last run are
  // forgotten, and no key or pause of it stays. Scripted keys given before it are kept for it.
  void begin();
  // Sleeps until the page lets the program start (a test page may hold it back).
  void waitForStart();
  // Tells the page the program ended with `code`, and sleeps until the player asks for another
  // game. Scripted keys and the stop are forgotten.
  void ended(int code);

  // --- What the page heard, as it comes (the real moment `atMs` is performance.now()'s). Each
  // returns the host action it stands for, for the page to carry out: full screen can be asked
  // for only while the page handles the player's own key.
  // The key at KeyboardEvent.code `code` that types `typed` (see Bindings::forKey); `taken`:
  // the page took it for full screen itself (Alt+Enter).
  HostAction key(std::string_view code, char typed, bool down, bool taken, double atMs);
  HostAction padButton(int pad, int button, bool down, double atMs);
  HostAction padAxis(int pad, int axis, int value, double atMs);
  void padGone(int pad, double atMs);
  void focus(bool has, double atMs);
  void hidden(bool is, double atMs);
  // A tap on the paused picture: the pause ends, whatever began it.
  void resume(double atMs);
  void setBindings(Bindings bindings) { input_.setBindings(std::move(bindings)); }
  bool paused() const { return input_.paused(); }

  // How long a note stays on the picture.
  static constexpr int kNoteMs = 2000;
  // A line over the bottom of the picture for kNoteMs: "Saved", "Loaded" and the like.
  void showNote(std::string_view text);
  // Whether the rewind key is held.
  bool rewindHeld() const { return rewindKey_.has_value(); }
  // While the program stands between two frames of a rewind: lets the page run for `ns` of real
  // time, or less once the rewind key is let go. Keys pressed meanwhile do not reach the
  // program. Whether the key is still held.
  bool rewindFor(std::int64_t ns);
  // The emulated clock was set to `at` (a state restored): the real clock is tied to it anew.
  void clockSetTo(EmuTime at);

  // --- Hooks for tests, through the page.
  // Key events at emulated moments, delivered as they come, besides the page's own keys.
  void schedule(const std::vector<InputEvent>& events);
  // The game about to start plays a demo: the player's keys do not reach it (the pause and the
  // page's own actions still work). Up to its end.
  void replaying() { replaying_ = true; }
  // Time stands still from the first wait that would pass `t`, as huxsim stops at --until-ms.
  void stopAt(std::optional<EmuTime> t) { stopAt_ = t; }
  // The moment the clock stood still at, once it did.
  std::optional<EmuTime> stoppedAt() const { return stoppedAt_; }
  // Emulated time runs `factor` times as fast as real time (1 for play).
  void setSpeed(double factor);

  // The picture last drawn on the canvas: when it came, the program's pixels and colours.
  const std::optional<Frame>& lastPicture() const { return capture_.lastFrame(); }
  const std::vector<TextLine>& lines() const { return capture_.lines(); }
  // Real milliseconds the program has run outside idle() (its share of the page's main thread),
  // since the host was made.
  double busyMs() const { return busyMs_; }
  const std::vector<Tone>& tones() const { return capture_.tones(); }

 private:
  EmuTime emuAt(double realMs) const;
  double realAt(EmuTime t) const;
  void anchor(EmuTime emu);
  // The emulated moment for something the page heard at `atMs`: within the span of the wait
  // being served, never before the last one, and the moment the clock stopped while paused.
  EmuTime stamp(double atMs);
  // Carries out what the player's side made of something heard.
  HostAction react(PlayerInput::Reaction r);
  // The wait of idle().
  EmuTime wait(EmuTime from, EmuTime until, std::vector<InputEvent>& events);

  double anchorReal_ = 0;  // performance.now() in ms
  EmuTime anchorEmu_ = 0;
  double speed_ = 1;
  double busyMs_ = 0;
  double leftIdleAt_ = -1;
  EmuTime lastStamp_ = 0;
  // The span of the wait being served, for stamping what the page hears.
  EmuTime from_ = 0, until_ = 0;

  PlayerInput input_;
  // Key events for the program, stamped, not yet handed over.
  std::vector<InputEvent> pending_;

  std::vector<InputEvent> schedule_;
  std::size_t next_ = 0;
  std::optional<EmuTime> stopAt_, stoppedAt_;
  bool replaying_ = false;
  // The key held for rewind, while it is held.
  std::optional<HostKey> rewindKey_;

  std::vector<std::uint8_t> rgba_;
  std::vector<std::uint32_t> colours_;
  std::vector<std::uint8_t> dac_;
  Capture capture_;
};

}  // namespace hux
