#pragma once
// Demos on the game's command line: --record FILE, --play FILE, --state FILE and --clock, and
// the hosts they put around the program's host.
//
//   DemoOptions options;
//   addDemoOptions(app, options);          // then parse
//   DemoSession demo(options);             // reads the demo to play, before any window opens
//   SdlHost host;
//   PcConfig pc = demo.pcConfig(config);
//   Program program(demo.wrap(host, pc.startTime), pc);
//   return demo.run(program);

#include <CLI/CLI.hpp>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/demo/demo_hosts.h"
#include "platform/demo/script.h"
#include "program/program.h"
#include "program/state_file.h"

namespace hux {

struct DemoOptions {
  std::string record, play, state;
  std::optional<TimeOfDay> clock;
};

// Adds --record, --play, --state and --clock to `app`, filling `options` as it parses.
void addDemoOptions(CLI::App& app, DemoOptions& options);

// A demo that cannot be played or a file that cannot be written: the one line to show, and the
// exit code (65 for a demo that is damaged, too big or from another version, 66 for one that
// cannot be read or is not a regular file, 73 for a recording that cannot be created, 74 for a
// state that cannot be written).
struct DemoError {
  std::string message;
  int exitCode;
};

class DemoSession {
 public:
  static constexpr int kBadDemoExit = 65;
  static constexpr int kNoDemoExit = 66;
  static constexpr int kCannotCreateExit = 73;
  static constexpr int kCannotWriteExit = 74;

  // Reads the demo to play, if any, and tells on standard error when it breaks off in its last
  // line; tries the state's file, if any. Throws DemoError.
  explicit DemoSession(DemoOptions options);
  DemoSession(const DemoSession&) = delete;
  DemoSession& operator=(const DemoSession&) = delete;

  // The host to build the program on: `inner` with the replay, the recording and the capture of
  // the state around it, as the options ask; a recording starts at `startTime`, the PC's. Throws
  // DemoError when the recording cannot be created. Call once.
  Host& wrap(Host& inner, const TimeOfDay& startTime);
  // Where a line for the player goes on the picture (a host that can show one gives it): the
  // recording that stopped at a failed write, beside its line on standard error.
  void onNotice(std::function<void(const std::string&)> notice) { notice_ = std::move(notice); }
  // `config` with the start time: --clock, else the demo's clock line, else as it was.
  PcConfig pcConfig(PcConfig config) const;

  // Runs the program to its end (its own, or the demo's) and returns its exit code. On every
  // way out the recording gets its end line; with --state the state is written at the end. A
  // recording whose write failed midway (told at once on standard error) makes the exit code
  // 73 where the program's own was 0.
  int run(Program& program);

 private:
  DemoOptions options_;
  std::optional<demo::Script> demo_;
  std::unique_ptr<demo::ReplayingHost> replaying_;
  std::unique_ptr<demo::RecordingHost> recording_;
  std::unique_ptr<demo::CapturingHost> capturing_;
  StateFileTry stateTry_;
  std::function<void(const std::string&)> notice_;
};

}  // namespace hux
