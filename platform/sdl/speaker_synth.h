#pragma once
// The PC speaker as audio samples: the square wave of timer 2, each change of tone taking effect at
// the sample of its emulated moment. The sound runs a fixed latency behind the emulated clock, so
// the changes of the moment being played have always arrived; the wave's phase runs on across
// every change of divisor while a tone goes on.
//
// change() is called by the program's thread, render() by the audio device's; they may run at
// the same time.

#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "platform/host.h"

namespace hux {

class SpeakerSynth {
 public:
  // The level of the wave: about a fifth of full scale, the speaker being the only sound.
  static constexpr std::int16_t kAmplitude = 6000;
  // A sound clock further than this from where it should be jumps there instead of drifting
  // back: the emulated clock was set anew after a pause.
  static constexpr EmuTime kJumpNs = 40 * kNsPerMs;

  // `sampleRate` in Hz (at least 1); `latency`: how far the sound runs behind the emulated clock.
  SpeakerSynth(int sampleRate, EmuTime latency);

  // From the emulated moment `at` on the speaker sounds 1,193,182 Hz / `divisor`, or is silent
  // for divisor 0. Moments come in order. Changes for a moment already played sound at once.
  void change(EmuTime at, std::uint32_t divisor);

  // Fills `out` with the next `count` samples, the first of them `latency` behind `emuNow`, the
  // emulated moment the real clock shows. A sound clock that has drifted from there is steered
  // back by at most 1/32 of a buffer's length a buffer, or jumps when it is kJumpNs off.
  void render(std::int16_t* out, std::size_t count, EmuTime emuNow);

  // The emulated moment of the next sample to render (meaningless before the first render).
  EmuTime soundClock() const;

 private:
  struct Change {
    EmuTime at;
    std::uint32_t divisor;
  };
  void apply(std::uint32_t divisor);
  // The emulated moment of sample k, counted from the origin.
  EmuTime sampleTime(std::int64_t k) const;
  std::int16_t sample();

  const std::int64_t rate_;
  const EmuTime latency_;

  mutable std::mutex mutex_;
  // Pending changes, oldest first, in a ring that never allocates on the audio thread.
  std::array<Change, 1024> queue_{};
  std::size_t head_ = 0, size_ = 0;

  // Only render() touches these.
  bool started_ = false;
  // Sample k plays emulated moment origin_ + k / rate: counting samples instead of adding up
  // rounded buffer lengths keeps the clock exact however the device cuts its buffers.
  EmuTime origin_ = 0;
  std::int64_t samples_ = 0;
  std::uint32_t divisor_ = 0;
  // The wave's position in its period, in units of 1 / (1,193,182 x rate) s: one sample is
  // 1,193,182 units and a period divisor x rate units, so every edge falls on a whole unit.
  std::uint64_t phase_ = 0;
};

}  // namespace hux
