#pragma once
// Hosts around a host: one that records the key events of a run as a demo, one that replays a
// demo's events in place of the player's, and one that keeps the text lines and tones of a run.
// Each forwards everything else to the host it wraps.

#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/capture.h"
#include "platform/host.h"
#include "platform/pc/pc.h"

namespace hux::demo {

class HostDecorator : public Host {
 public:
  explicit HostDecorator(Host& inner) : inner_(inner) {}

  bool hasDisplay() const override { return inner_.hasDisplay(); }
  bool hasAudio() const override { return inner_.hasAudio(); }
  bool watchesPictures() const override { return inner_.watchesPictures(); }
  EmuTime idle(EmuTime from, EmuTime until, std::vector<InputEvent>& events) override {
    return inner_.idle(from, until, events);
  }
  void present(EmuTime at, const std::uint8_t* pixels, const std::uint8_t* dac,
               const ScreenRect& changed) override {
    inner_.present(at, pixels, dac, changed);
  }
  void videoMode(EmuTime at, std::uint8_t mode) override { inner_.videoMode(at, mode); }
  void speaker(EmuTime at, std::uint32_t divisor) override { inner_.speaker(at, divisor); }
  void textLine(std::string_view line, bool error) override { inner_.textLine(line, error); }

 protected:
  Host& inner_;
};

// Records every key-down, key-up and quit the program receives, one script line each, flushed
// as it is written, so that a run killed at any moment leaves a demo that replays up to there.
// A write that fails (a full disk) ends the recording there, with the lines written whole
// before it kept as a demo that replays up to them; the run itself goes on.
//
// It hands the program its input the way a replay can hand it again: each idle() returns either
// the moment asked for with no input, or the moment of the earliest events it delivers, all
// stamped with that moment and later than anything returned before. Events that the wrapped
// host delivered together are handed on one moment at a time. The desktop's own repeats are
// dropped here: the emulated keyboard makes its own and ignores them.
class RecordingHost : public HostDecorator {
 public:
  // Called once, with the reason, when a write fails after the recording began.
  using OnFailure = std::function<void(const std::string& reason)>;

  // Opens `path` and writes the format line and the clock. ok() tells whether it could.
  RecordingHost(Host& inner, const std::string& path, std::string_view gameVersion,
                const TimeOfDay& clock, OnFailure onFailure = {});
  ~RecordingHost() override;
  RecordingHost(const RecordingHost&) = delete;
  RecordingHost& operator=(const RecordingHost&) = delete;

  bool ok() const { return started_; }
  // Whether a write failed after the recording began, and why (strerror's words).
  bool failed() const { return !failure_.empty(); }
  const std::string& failure() const { return failure_; }
  EmuTime idle(EmuTime from, EmuTime until, std::vector<InputEvent>& events) override;
  // Writes the end line at `at` and closes the file; later calls do nothing. The destructor
  // ends it at the last moment reached if nobody did.
  void finish(EmuTime at);
  // The program's clock was set to `at` (a state restored, on a host that has stopped the
  // recording): what arrives next is handed over from `at` on, and what is held is let go.
  void clockSetTo(EmuTime at);

 private:
  // Writes one line; on a failure truncates the file to its last whole line and stops.
  void write(const std::string& line);
  void fail(int error);

  std::FILE* file_ = nullptr;
  long whole_ = 0;  // the bytes of the lines written whole
  bool started_ = false;
  std::string failure_;
  OnFailure onFailure_;
  std::deque<InputEvent> held_;
  std::vector<InputEvent> incoming_;
  EmuTime lastReturned_ = -1;
};

// Plays a demo's events in place of the wrapped host's key events: the wrapped host keeps its
// own keys and its pace, and its quit (the window's close) still quits. Each idle() returns the
// moment asked for, or the moment of the next demo events, as the recording host did. Past
// `end` (replayEnd() of the script) the run stops with HostStop; without one it goes on.
class ReplayingHost : public HostDecorator {
 public:
  ReplayingHost(Host& inner, std::vector<InputEvent> events, std::optional<EmuTime> end);

  EmuTime idle(EmuTime from, EmuTime until, std::vector<InputEvent>& events) override;
  std::optional<EmuTime> end() const { return end_; }

 private:
  std::vector<InputEvent> events_;
  std::size_t next_ = 0;
  std::optional<EmuTime> end_;
  std::vector<InputEvent> incoming_;
};

// Keeps the text lines and the speaker's tones of a run, as the headless host does, and a copy
// of the last picture shown, for a state written at the end.
class CapturingHost : public HostDecorator {
 public:
  using HostDecorator::HostDecorator;

  // It keeps the last picture whoever else looks.
  bool watchesPictures() const override { return hasDisplay(); }
  void present(EmuTime at, const std::uint8_t* pixels, const std::uint8_t* dac,
               const ScreenRect& changed) override;
  void speaker(EmuTime at, std::uint32_t divisor) override;
  void textLine(std::string_view line, bool error) override;

  const std::vector<TextLine>& lines() const { return capture_.lines(); }
  const std::vector<Tone>& tones() const { return capture_.tones(); }
  const std::optional<Frame>& lastFrame() const { return capture_.lastFrame(); }

 private:
  Capture capture_;
};

}  // namespace hux::demo
