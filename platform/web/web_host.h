#pragma once
// The host in a browser page: the program's monitor on a canvas, its keyboard from the page's key
// events and its speaker through WebAudio, all in real time. The emulated clock is tied to
// performance.now(); while the program waits, the host sleeps in emscripten_sleep, which hands
// the browser back its event loop (the program is built with ASYNCIFY for that).
//
// The page's own script (apps/web/app.js) is the other half: it owns the canvas, the audio graph
// and the key queue this host reads. Nothing here is needed by a desktop build.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/capture.h"
#include "platform/host.h"

namespace hux {

class WebHost : public Host {
 public:
  WebHost();

  bool hasDisplay() const override { return true; }
  bool hasAudio() const override { return true; }
  // Sleeps until the real time of `until` and returns early when keys arrive, stamped with the
  // emulated moment they came. While the page is paused (hidden, or Pause/Escape) time stands
  // still and keys are dropped; afterwards, as after any lag over kMaxLagNs, the clock is tied
  // anew at `from` instead of running fast to catch up.
  EmuTime idle(EmuTime from, EmuTime until, std::vector<InputEvent>& events) override;
  // Draws the changed part onto the page's 320 x 200 canvas at once.
  void present(EmuTime at, const std::uint8_t* pixels, const std::uint8_t* dac,
               const ScreenRect& changed) override;
  void videoMode(EmuTime at, std::uint8_t mode) override;
  // Places the change on the audio clock at the real moment `at` falls on.
  void speaker(EmuTime at, std::uint32_t divisor) override;
  // A line in the page's text panel (and on the console).
  void textLine(std::string_view line, bool error) override;

  static constexpr EmuTime kMaxLagNs = 100 * kNsPerMs;

  // A new run of the program: its clock starts at 0 now; the lines and tones of the last run are
  // forgotten. Scripted keys given before it are kept for it.
  void begin();
  // Sleeps until the page lets the program start (a test page may hold it back).
  void waitForStart();
  // Tells the page the program ended with `code`, and sleeps until the player asks for another
  // game. Scripted keys and the stop are forgotten.
  void ended(int code);

  // --- Hooks for tests, through the page.
  // Key events at emulated moments, delivered as they come, besides the page's own keys.
  void schedule(const std::vector<InputEvent>& events);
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
  // Appends the keys the page queued, stamped within [from, until].
  void takeKeys(EmuTime from, EmuTime until, std::vector<InputEvent>& events);
  void dropKeys();
  // The wait of idle().
  EmuTime wait(EmuTime from, EmuTime until, std::vector<InputEvent>& events);

  double anchorReal_ = 0;  // performance.now() in ms
  EmuTime anchorEmu_ = 0;
  double speed_ = 1;
  double busyMs_ = 0;
  double leftIdleAt_ = -1;
  EmuTime lastStamp_ = 0;

  std::vector<InputEvent> schedule_;
  std::size_t next_ = 0;
  std::optional<EmuTime> stopAt_, stoppedAt_;

  std::vector<std::uint8_t> rgba_;
  std::vector<std::uint32_t> colours_;
  std::vector<std::uint8_t> dac_;
  Capture capture_;
};

}  // namespace hux
