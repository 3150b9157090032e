#include "platform/demo/demo_hosts.h"

#include <algorithm>

#include "platform/demo/script.h"

namespace hux::demo {

RecordingHost::RecordingHost(Host& inner, const std::string& path, std::string_view gameVersion,
                             const TimeOfDay& clock)
    : HostDecorator(inner), file_(std::fopen(path.c_str(), "w")) {
  write(headerLine(gameVersion));
  write("clock " + formatClock(clock));
}

RecordingHost::~RecordingHost() {
  finish(std::max<EmuTime>(lastReturned_, 0));
}

void RecordingHost::write(const std::string& line) {
  if (!file_) return;
  std::fputs(line.c_str(), file_);
  std::fputc('\n', file_);
  // One line at a time: a kill between two lines loses neither.
  std::fflush(file_);
}

void RecordingHost::finish(EmuTime at) {
  if (!file_) return;
  write(formatTime(at) + " end");
  std::fclose(file_);
  file_ = nullptr;
}

EmuTime RecordingHost::idle(EmuTime from, EmuTime until, std::vector<InputEvent>& events) {
  until = std::max(until, from);
  EmuTime at = from;
  while (held_.empty() && at < until) {
    incoming_.clear();
    at = std::clamp(inner_.idle(at, until, incoming_), at, until);
    for (const InputEvent& e : incoming_) {
      if (!e.hostRepeat) held_.push_back(e);
    }
  }
  // A replay hands over an event in the first call whose span reaches its moment: so no event
  // may fall at or before a moment already returned.
  auto moment = [&](const InputEvent& e) { return std::max({e.at, from, lastReturned_ + 1}); };
  if (held_.empty() || moment(held_.front()) > until) {
    lastReturned_ = until;
    return until;
  }
  const EmuTime t = moment(held_.front());
  while (!held_.empty() && moment(held_.front()) <= t) {
    InputEvent e = held_.front();
    held_.pop_front();
    e.at = t;
    switch (e.kind) {
      case InputEvent::Kind::quit:
        write(formatTime(t) + " quit");
        break;
      case InputEvent::Kind::keyDown:
        write(formatTime(t) + " press " + keyName(e.key));
        break;
      case InputEvent::Kind::keyUp:
        write(formatTime(t) + " release " + keyName(e.key));
        break;
    }
    events.push_back(e);
  }
  lastReturned_ = t;
  return t;
}

ReplayingHost::ReplayingHost(Host& inner, std::vector<InputEvent> events,
                             std::optional<EmuTime> end)
    : HostDecorator(inner), events_(std::move(events)) {
  end_ = end ? *end : (events_.empty() ? 0 : events_.back().at);
}

EmuTime ReplayingHost::idle(EmuTime from, EmuTime until, std::vector<InputEvent>& events) {
  until = std::max(until, from);
  EmuTime target = until;
  bool due = next_ < events_.size() && events_[next_].at <= until;
  if (due) target = std::max(from, events_[next_].at);
  const EmuTime stop = std::max(from, end_);
  // The wrapped host sets the pace and serves its own keys; of its input only a quit counts.
  EmuTime at = from;
  const EmuTime goal = std::min(target, stop);
  while (at < goal) {
    incoming_.clear();
    at = std::clamp(inner_.idle(at, goal, incoming_), at, goal);
    for (const InputEvent& e : incoming_) {
      if (e.kind == InputEvent::Kind::quit) {
        events.push_back(e);
        return std::clamp(e.at, from, at);
      }
    }
  }
  if (target > stop) throw HostStop{stop};
  if (!due) return until;
  while (next_ < events_.size() && events_[next_].at <= target) {
    events.push_back(events_[next_++]);
  }
  return target;
}

void CapturingHost::present(EmuTime at, const std::uint8_t* pixels, const std::uint8_t* dac,
                            const ScreenRect& changed) {
  capture_.present(at, pixels, dac, changed);
  inner_.present(at, pixels, dac, changed);
}

void CapturingHost::speaker(EmuTime at, std::uint32_t divisor) {
  capture_.speaker(at, divisor);
  inner_.speaker(at, divisor);
}

void CapturingHost::textLine(std::string_view line, bool error) {
  capture_.textLine(line, error);
  inner_.textLine(line, error);
}

}  // namespace hux::demo
