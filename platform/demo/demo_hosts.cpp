#include "platform/demo/demo_hosts.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include <unistd.h>

#include "platform/demo/script.h"

namespace hux::demo {

RecordingHost::RecordingHost(Host& inner, const std::string& path, std::string_view gameVersion,
                             const TimeOfDay& clock, OnFailure onFailure)
    : HostDecorator(inner), file_(std::fopen(path.c_str(), "w")) {
  write(headerLine(gameVersion));
  write("clock " + formatClock(clock));
  // Opened but without room for its first lines, it counts as not created.
  started_ = file_ != nullptr;
  if (started_) onFailure_ = std::move(onFailure);
}

RecordingHost::~RecordingHost() {
  finish(std::max<EmuTime>(lastReturned_, 0));
}

void RecordingHost::write(const std::string& line) {
  if (!file_) return;
  errno = 0;
  // One line at a time: a kill between two lines loses neither.
  if (std::fputs(line.c_str(), file_) < 0 || std::fputc('\n', file_) == EOF ||
      std::fflush(file_) != 0) {
    fail(errno);
    return;
  }
  whole_ += static_cast<long>(line.size()) + 1;
}

void RecordingHost::fail(int error) {
  // The half line that reached the disk goes, and whatever the close still flushes after it:
  // what stays reads as a recording cut short. Where the file cannot be cut, the reader leaves
  // out a last line that breaks off.
  const int fd = ::dup(::fileno(file_));
  std::fclose(file_);
  file_ = nullptr;
  if (fd >= 0) {
    [[maybe_unused]] const int cut = ::ftruncate(fd, whole_);
    ::close(fd);
  }
  failure_ = std::strerror(error != 0 ? error : EIO);
  if (onFailure_) onFailure_(failure_);
}

void RecordingHost::finish(EmuTime at) {
  if (!file_) return;
  write(formatTime(at) + " end");
  if (!file_) return;
  if (std::fclose(file_) != 0) {
    file_ = nullptr;
    failure_ = std::strerror(errno != 0 ? errno : EIO);
    if (onFailure_) onFailure_(failure_);
  }
  file_ = nullptr;
}

void RecordingHost::clockSetTo(EmuTime at) {
  held_.clear();
  lastReturned_ = at - 1;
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
    : HostDecorator(inner), events_(std::move(events)), end_(end) {}

EmuTime ReplayingHost::idle(EmuTime from, EmuTime until, std::vector<InputEvent>& events) {
  until = std::max(until, from);
  EmuTime target = until;
  bool due = next_ < events_.size() && events_[next_].at <= until;
  if (due) target = std::max(from, events_[next_].at);
  const EmuTime stop = end_ ? std::max(from, *end_) : std::numeric_limits<EmuTime>::max();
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
