/*
 * Plays a schedule of events to the program and records what it shows, sounds and prints.
 * schedule() keeps the list sorted, and idle() hands events out by moving `next_` forward, so
 * entries before it are already delivered. Output calls pass on to `capture_`.
 */
#include "platform/headless/headless_host.h"

#include <algorithm>
#include <iostream>

namespace hux {

void HeadlessHost::schedule(InputEvent e) {
  // Stable by time among the events still to come.
  auto pos =
      std::upper_bound(schedule_.begin() + static_cast<std::ptrdiff_t>(next_), schedule_.end(), e,
                       [](const InputEvent& a, const InputEvent& b) { return a.at < b.at; });
  schedule_.insert(pos, e);
}

void HeadlessHost::tap(EmuTime at, PcKey key) {
  press(at, key);
  release(at + 20 * kNsPerMs, key);
}

EmuTime HeadlessHost::idle(EmuTime from, EmuTime until, std::vector<InputEvent>& events) {
  EmuTime reached = until;
  if (next_ < schedule_.size() && schedule_[next_].at <= until) {
    // An overdue event must not turn the clock back.
    reached = std::max(from, schedule_[next_].at);
  }
  // Thrown before events are taken, so they stay pending.
  if (options_.stopAt && reached > *options_.stopAt)
    throw HostStop{std::max(from, *options_.stopAt)};
  while (next_ < schedule_.size() && schedule_[next_].at <= reached) {
    events.push_back(schedule_[next_++]);
  }
  return reached;
}

void HeadlessHost::present(EmuTime at, const std::uint8_t* pixels, const std::uint8_t* dac,
                           const ScreenRect& changed) {
  ++framesShown_;
  lastChanged_ = changed;
  if (!options_.captureFrames) return;
  capture_.present(at, pixels, dac, changed);
  if (presentHook_) presentHook_(*capture_.lastFrame());
}

void HeadlessHost::videoMode(EmuTime, std::uint8_t mode) {
  mode_ = mode;
}

void HeadlessHost::speaker(EmuTime at, std::uint32_t divisor) {
  capture_.speaker(at, divisor);
}

void HeadlessHost::textLine(std::string_view line, bool error) {
  capture_.textLine(line, error);
  if (options_.echoText) {
    (error ? std::cerr : std::cout) << line << '\n' << std::flush;
  }
}

}  // namespace hux
