#pragma once
// The PC speaker as audio samples: the square wave of timer 2, each change of tone taking effect at
// the sample of its emulated moment, wherever it falls in the sound card's buffers. The sound runs
// a fixed latency behind the emulated clock, so the changes of the moment being played have
// always arrived; the wave's phase runs on across every change of divisor while a tone goes on.
//
// The sound card keeps its own time, which drifts from the real clock (SDL's disk driver, for one,
// asks for its buffers about 6 % faster than it plays them). The sound clock is brought back to
// the emulated one only while the speaker is silent, where moving it changes nothing one hears,
// so every tone lasts its emulated length to the sample; only a tone that sounds long enough for
// the drift to eat into the latency is steered while sounding, gently.
//
// change() is called by the program's thread, render() by the audio device's; they may run at
// the same time.

#include <array>
#include <atomic>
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
  // How far ahead of where it should be a sounding tone may run before it is steered: well inside
  // the latency's margin for the program's own lag, so that no change arrives after its moment
  // played. Running behind only adds latency, and waits for the next silence up to kJumpNs / 2.
  static constexpr EmuTime kSlackNs = 3 * kNsPerMs;
  // A tone is steered only once it has sounded this long: shorter ones keep their length
  // whatever the device's pace.
  static constexpr EmuTime kSteadyNs = 30 * kNsPerMs;

  // `sampleRate` in Hz (at least 1); `latency`: how far the sound runs behind the emulated clock.
  SpeakerSynth(int sampleRate, EmuTime latency);

  // From the emulated moment `at` on the speaker sounds 1,193,182 Hz / `divisor`, or is silent
  // for divisor 0. Moments come in order. Changes for a moment already played sound at once.
  void change(EmuTime at, std::uint32_t divisor);

  // Fills `out` with the next `count` samples, the first of them about `latency` behind
  // `emuNow`, the emulated moment the real clock shows. Within a buffer the samples are evenly
  // spaced in emulated time, one sample period apart. Between buffers a sound clock that has
  // drifted from where it should be is moved a quarter of the way back while the speaker is
  // silent (never past a change still to come), by at most 1/16 of a buffer's length while a tone
  // that has sounded kSteadyNs sounds kSlackNs early or kJumpNs / 2 late, and jumps when it is
  // kJumpNs off.
  void render(std::int16_t* out, std::size_t count, EmuTime emuNow);

  // Fills `out` with the next `count` samples on the emulated clock itself: sample k of all
  // those rendered so far plays the moment k / rate after emulated time 0, with no steering. For
  // a host that asks for a span's samples only once the emulated clock has passed it (a libretro
  // core), so that every change of the span is in; not to be mixed with render().
  void renderExact(std::int16_t* out, std::size_t count);
  // Sets renderExact()'s clock so that its next sample is sample `sample` (of the moment
  // sample / rate), as for a run that goes on from a restored state. Before any renderExact().
  void startExactAt(std::int64_t sample);

  // The wave's level from the next buffer on, in per cent of kAmplitude (0 .. 100; 100 at first).
  // Silence stays a run of zeros whatever the volume.
  void setVolume(int percent);

  // The emulated moment of the next sample to render (meaningless before the first render).
  EmuTime soundClock() const;

 private:
  struct Change {
    EmuTime at;
    std::uint32_t divisor;
  };
  void apply(std::uint32_t divisor);
  // Applies the pending changes for moments up to `t`.
  void applyDue(EmuTime t);
  // The emulated moment of sample k, counted from the origin.
  EmuTime sampleTime(std::int64_t k) const;
  // The first sample k whose moment is `at` or later.
  std::int64_t firstSampleAt(EmuTime at) const;
  // Moves the sound clock, now at `clock` and `error` behind where it should be, back to a tone's
  // start that came after its moment had played.
  void holdForLateStart(EmuTime clock, EmuTime error);
  // Where the sound clock should move before this buffer, `error` being how far behind where
  // it should be it is.
  EmuTime correction(EmuTime error, EmuTime span) const;
  // The next `n` samples into `out`, each change at its own sample; the clock moves on by them.
  void fill(std::int16_t* out, std::int64_t n);
  // The wave of the sounding tone into `out`.
  void wave(std::int16_t* out, std::size_t count);

  const std::int64_t rate_;
  const EmuTime latency_;

  mutable std::mutex mutex_;
  std::atomic<std::int16_t> amplitude_{kAmplitude};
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
  // The moment the sounding tone began.
  EmuTime toneFrom_ = 0;
  // The wave's position in its period, in units of 1 / (1,193,182 x rate) s: one sample is
  // 1,193,182 units and a period divisor x rate units, so every edge falls on a whole unit.
  std::uint64_t phase_ = 0;
};

}  // namespace hux
