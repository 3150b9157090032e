#pragma once
// A host with no window and no sound card: time jumps to the next event whenever the program
// waits, key events come from a schedule, and frames, tones, text lines are captured. The same
// schedule always gives the same run, byte for byte.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/capture.h"
#include "platform/host.h"

namespace hux {

class HeadlessHost : public Host {
 public:
  struct Options {
    bool display = true;
    bool audio = true;
    // The run stops (HostStop) when the program would wait past this moment.
    std::optional<EmuTime> stopAt;
    // Echo text lines to standard output and standard error as they come.
    bool echoText = false;
    // Keep a copy of the last frame shown (lastFrame, onPresent). A benchmark of play turns
    // it off: the copy is the test's, not the game's.
    bool captureFrames = true;
  };

  HeadlessHost() : HeadlessHost(Options{}) {}
  explicit HeadlessHost(Options options) : options_(options) {}

  // Key events at emulated times; they may be scheduled in any order and are delivered in time
  // order (equal times in the order scheduled).
  void schedule(InputEvent e);
  void press(EmuTime at, PcKey key) { schedule({InputEvent::Kind::keyDown, key, at}); }
  void release(EmuTime at, PcKey key) { schedule({InputEvent::Kind::keyUp, key, at}); }
  // Press, then release 20 ms later.
  void tap(EmuTime at, PcKey key);
  void quit(EmuTime at) { schedule({InputEvent::Kind::quit, 0, at}); }

  // Called for every frame shown, as it is shown.
  void onPresent(std::function<void(const Frame&)> f) { presentHook_ = std::move(f); }

  bool hasDisplay() const override { return options_.display; }
  bool hasAudio() const override { return options_.audio; }
  EmuTime idle(EmuTime from, EmuTime until, std::vector<InputEvent>& events) override;
  void present(EmuTime at, const std::uint8_t* pixels, const std::uint8_t* dac,
               const ScreenRect& changed) override;
  void videoMode(EmuTime at, std::uint8_t mode) override;
  void speaker(EmuTime at, std::uint32_t divisor) override;
  void textLine(std::string_view line, bool error) override;

  const std::vector<TextLine>& lines() const { return capture_.lines(); }
  const std::vector<Tone>& tones() const { return capture_.tones(); }
  // The last frame shown, if any.
  const std::optional<Frame>& lastFrame() const { return capture_.lastFrame(); }
  std::uint64_t framesShown() const { return framesShown_; }
  // The box the PC said changed with the last frame shown.
  const ScreenRect& lastChanged() const { return lastChanged_; }
  std::uint8_t mode() const { return mode_; }
  // Scheduled events not yet delivered.
  std::size_t pendingEvents() const { return schedule_.size() - next_; }

 private:
  Options options_;
  std::vector<InputEvent> schedule_;
  std::size_t next_ = 0;
  Capture capture_;
  std::uint64_t framesShown_ = 0;
  ScreenRect lastChanged_;
  std::uint8_t mode_ = 0x03;
  std::function<void(const Frame&)> presentHook_;
};

}  // namespace hux
