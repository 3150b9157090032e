#include "platform/headless/headless_host.h"

#include <algorithm>
#include <cstring>
#include <iostream>

#include "platform/pc/timing.h"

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
    reached = std::max(from, schedule_[next_].at);
  }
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
  // Outside the changed box the picture is the one copied last time; a mode's first picture is
  // whole.
  ScreenRect box = changed;
  if (!last_) {
    last_.emplace();
    box = {0, 0, 320, 200};
  }
  last_->at = at;
  for (int y = box.y; y < box.y + box.h; ++y) {
    std::memcpy(&last_->pixels[static_cast<std::size_t>(y * 320 + box.x)], pixels + y * 320 + box.x,
                static_cast<std::size_t>(box.w));
  }
  std::memcpy(last_->dac.data(), dac, last_->dac.size());
  if (presentHook_) presentHook_(*last_);
}

void HeadlessHost::videoMode(EmuTime, std::uint8_t mode) {
  mode_ = mode;
}

void HeadlessHost::speaker(EmuTime at, std::uint32_t divisor) {
  if (!tones_.empty() && tones_.back().length < 0) tones_.back().length = at - tones_.back().start;
  if (divisor != 0) {
    tones_.push_back(Tone{static_cast<std::uint32_t>(timing::kPitHz / divisor), at, -1});
  }
}

void HeadlessHost::textLine(std::string_view line, bool error) {
  lines_.push_back(TextLine{std::string(line), error});
  if (options_.echoText) {
    (error ? std::cerr : std::cout) << line << '\n' << std::flush;
  }
}

}  // namespace hux
