#include "platform/sdl/speaker_synth.h"

#include <algorithm>

#include "platform/pc/timing.h"

namespace hux {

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

std::int16_t SpeakerSynth::sample() {
  if (divisor_ == 0) return 0;
  const std::uint64_t period = std::uint64_t{divisor_} * static_cast<std::uint64_t>(rate_);
  const std::uint64_t half = period / 2;
  const std::uint64_t step = timing::kPitHz;
  // The share of this sample's span that the wave is high: a box filter, which keeps the
  // aliasing of high tones down at the cost of nothing.
  auto highUpTo = [&](std::uint64_t x) { return x / period * half + std::min(x % period, half); };
  std::uint64_t high = highUpTo(phase_ + step) - highUpTo(phase_);
  phase_ = (phase_ + step) % period;
  std::int64_t level = (2 * static_cast<std::int64_t>(high) - static_cast<std::int64_t>(step)) *
                       kAmplitude / static_cast<std::int64_t>(step);
  return static_cast<std::int16_t>(level);
}

EmuTime SpeakerSynth::sampleTime(std::int64_t k) const {
  // Whole seconds apart, so that no run is long enough to overflow.
  return origin_ + k / rate_ * 1'000'000'000 + k % rate_ * 1'000'000'000 / rate_;
}

void SpeakerSynth::render(std::int16_t* out, std::size_t count, EmuTime emuNow) {
  if (count == 0) return;
  const auto n = static_cast<std::int64_t>(count);
  const EmuTime target = emuNow - latency_;
  std::lock_guard lock(mutex_);
  const EmuTime span = sampleTime(samples_ + n) - sampleTime(samples_);
  const EmuTime error = target - sampleTime(samples_);
  EmuTime steer = 0;
  if (!started_ || error > kJumpNs || error < -kJumpNs) {
    origin_ = target;
    samples_ = 0;
    started_ = true;
  } else {
    steer = std::clamp(error / 8, -span / 32, span / 32);
  }
  for (std::int64_t i = 0; i < n; ++i) {
    const EmuTime t = sampleTime(samples_ + i) + steer * i / n;
    while (size_ > 0 && queue_[head_].at <= t) {
      apply(queue_[head_].divisor);
      head_ = (head_ + 1) % queue_.size();
      --size_;
    }
    out[i] = sample();
  }
  samples_ += n;
  origin_ += steer;
}

}  // namespace hux
