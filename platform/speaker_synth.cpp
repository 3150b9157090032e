#include "platform/speaker_synth.h"

#include <algorithm>

#include "platform/pc/timing.h"

namespace hux {

namespace {
constexpr std::int64_t kNsPerSecond = 1'000'000'000;
}  // namespace

SpeakerSynth::SpeakerSynth(int sampleRate, EmuTime latency)
    : rate_(std::max(1, sampleRate)), latency_(latency) {}

void SpeakerSynth::change(EmuTime at, std::uint32_t divisor) {
  std::lock_guard lock(mutex_);
  if (size_ == queue_.size()) {
    // Nothing is playing the changes off (the device stalled): the latest tone is what matters.
    queue_[(head_ + size_ - 1) % queue_.size()] = {at, divisor};
    return;
  }
  queue_[(head_ + size_) % queue_.size()] = {at, divisor};
  ++size_;
}

void SpeakerSynth::setVolume(int percent) {
  amplitude_ = static_cast<std::int16_t>(kAmplitude * std::clamp(percent, 0, 100) / 100);
}

EmuTime SpeakerSynth::soundClock() const {
  std::lock_guard lock(mutex_);
  return sampleTime(samples_);
}

void SpeakerSynth::apply(std::uint32_t divisor) {
  if (divisor == divisor_) return;
  if (divisor_ == 0 || divisor == 0) {
    // The timer's gate opening starts the count afresh.
    phase_ = 0;
  } else {
    // A new divisor while the tone sounds: the wave goes on from the same point of its cycle.
    phase_ = phase_ * divisor / divisor_;
  }
  divisor_ = divisor;
}

void SpeakerSynth::wave(std::int16_t* out, std::size_t count) {
  const std::uint64_t period = std::uint64_t{divisor_} * static_cast<std::uint64_t>(rate_);
  const std::uint64_t half = period / 2;
  const std::uint64_t step = timing::kPitHz;
  // Each sample is the share of its span that the wave is high: a box filter, which keeps the
  // aliasing of high tones down. Only the samples an edge falls in need a division.
  const std::int16_t amplitude = amplitude_.load(std::memory_order_relaxed);
  auto level = [&](std::uint64_t high) -> std::int16_t {
    if (high == step) return amplitude;
    if (high == 0) return static_cast<std::int16_t>(-amplitude);
    return static_cast<std::int16_t>(
        (2 * static_cast<std::int64_t>(high) - static_cast<std::int64_t>(step)) * amplitude /
        static_cast<std::int64_t>(step));
  };
  if (step > period) {
    // A tone above the sample rate: a sample spans several periods.
    auto highUpTo = [&](std::uint64_t x) { return x / period * half + std::min(x % period, half); };
    for (std::size_t i = 0; i < count; ++i) {
      out[i] = level(highUpTo(phase_ + step) - highUpTo(phase_));
      phase_ = (phase_ + step) % period;
    }
    return;
  }
  for (std::size_t i = 0; i < count; ++i) {
    std::uint64_t end = phase_ + step;
    std::uint64_t high;
    if (end <= period) {
      high = std::min(end, half) - std::min(phase_, half);
    } else {
      high = half - std::min(phase_, half) + std::min(end - period, half);
    }
    if (end >= period) end -= period;
    phase_ = end;
    out[i] = level(high);
  }
}

void SpeakerSynth::applyDue(EmuTime t) {
  while (size_ > 0 && queue_[head_].at <= t) {
    if (divisor_ == 0) toneFrom_ = t;
    apply(queue_[head_].divisor);
    head_ = (head_ + 1) % queue_.size();
    --size_;
  }
}

EmuTime SpeakerSynth::sampleTime(std::int64_t k) const {
  // Whole seconds apart, so that no run is long enough to overflow.
  return origin_ + k / rate_ * kNsPerSecond + k % rate_ * kNsPerSecond / rate_;
}

std::int64_t SpeakerSynth::firstSampleAt(EmuTime at) const {
  const EmuTime d = at - origin_;
  if (d <= 0) return 0;
  return d / kNsPerSecond * rate_ + (d % kNsPerSecond * rate_ + kNsPerSecond - 1) / kNsPerSecond;
}

void SpeakerSynth::holdForLateStart(EmuTime clock, EmuTime error) {
  if (divisor_ != 0) return;
  // Silence ended by silence changes nothing.
  while (size_ > 0 && queue_[head_].divisor == 0 && queue_[head_].at < clock) {
    head_ = (head_ + 1) % queue_.size();
    --size_;
  }
  if (size_ == 0 || queue_[head_].at >= clock) return;
  // The program handed the start over after its moment had played: it lagged behind by more than
  // the latency. The speaker being silent, the clock moves back to the start unheard, so that the
  // tone still lasts its length; the latency this adds goes again in the next silence. A start so
  // late that the clock would be steered while the tone sounds sounds at once instead.
  const EmuTime late = clock - queue_[head_].at;
  if (error + late <= kJumpNs / 2) origin_ -= late;
}

EmuTime SpeakerSynth::correction(EmuTime error, EmuTime span) const {
  if (divisor_ == 0) {
    // Silence: the clock may move freely, a quarter of the way at a time so that the jitter of
    // the device's calls does not shake the tones' starts, but never past a change still to
    // come, which would cut the start off its tone.
    EmuTime move = error / 4;
    const EmuTime clock = sampleTime(samples_);
    if (move > 0 && size_ > 0 && queue_[head_].at > clock) {
      move = std::min(move, queue_[head_].at - clock);
    }
    return move;
  }
  // A short tone is never steered, whatever the jitter and the bursts of the device's calls make
  // the clock seem for a buffer or two: it has ended before the margin is used up.
  if (sampleTime(samples_) - toneFrom_ < kSteadyNs) return 0;
  // A sound running late only plays with a little more latency, as after a late call of the
  // device's: left for the next silence unless it is far off. One running early would soon
  // play moments whose changes have not come yet.
  if (error < -kSlackNs || error > kJumpNs / 2) return std::clamp(error / 8, -span / 16, span / 16);
  return 0;
}

void SpeakerSynth::render(std::int16_t* out, std::size_t count, EmuTime emuNow) {
  if (count == 0) return;
  const auto n = static_cast<std::int64_t>(count);
  const EmuTime target = emuNow - latency_;
  std::lock_guard lock(mutex_);
  const EmuTime clock = sampleTime(samples_);
  const EmuTime error = target - clock;
  if (!started_ || error > kJumpNs || error < -kJumpNs) {
    origin_ = target;
    samples_ = 0;
    started_ = true;
  } else {
    holdForLateStart(clock, error);
    // A tone whose start fell between the last sample of the previous buffer and the first of
    // this one already sounds: the clock must not move under it.
    const EmuTime held = sampleTime(samples_);
    applyDue(held);
    origin_ += correction(target - held, sampleTime(samples_ + n) - held);
  }
  fill(out, n);
}

void SpeakerSynth::renderExact(std::int16_t* out, std::size_t count) {
  if (count == 0) return;
  std::lock_guard lock(mutex_);
  if (!started_) {
    origin_ = 0;
    samples_ = 0;
    started_ = true;
  }
  fill(out, static_cast<std::int64_t>(count));
}

void SpeakerSynth::startExactAt(std::int64_t sample) {
  std::lock_guard lock(mutex_);
  origin_ = 0;
  samples_ = sample;
  started_ = true;
}

void SpeakerSynth::fill(std::int16_t* out, std::int64_t n) {
  // From change to change: a run of silence or of the wave, each change at its own sample.
  std::int64_t i = 0;
  while (i < n) {
    applyDue(sampleTime(samples_ + i));
    const std::int64_t end =
        size_ > 0 ? std::min(n, firstSampleAt(queue_[head_].at) - samples_) : n;
    if (divisor_ == 0) {
      std::fill(out + i, out + end, std::int16_t{0});
    } else {
      wave(out + i, static_cast<std::size_t>(end - i));
    }
    i = end;
  }
  samples_ += n;
}

}  // namespace hux
