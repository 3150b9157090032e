#include "program/demo_session.h"

#include <fstream>
#include <iostream>

#include "program/command_line.h"
#include "program/state_json.h"

namespace hux {

void addDemoOptions(CLI::App& app, DemoOptions& options) {
  app.add_option("--record", options.record, "Record the game played as a demo in FILE")
      ->option_text("FILE");
  app.add_option("--play", options.play, "Play the demo in FILE; only the window's keys work")
      ->option_text("FILE");
  app.add_option("--state", options.state, "Write the game's state at its end to FILE (JSON)")
      ->option_text("FILE");
  addClockOption(app, options.clock);
  app.get_option("--record")->excludes(app.get_option("--play"));
}

DemoSession::DemoSession(DemoOptions options) : options_(std::move(options)) {
  if (!options_.play.empty()) {
    try {
      demo_ = demo::parseScript(demo::readScriptFile(options_.play), Game::kVersion);
    } catch (const demo::ScriptUnreadable& e) {
      throw DemoError{options_.play + ": " + e.message, kNoDemoExit};
    } catch (const demo::ScriptError& e) {
      throw DemoError{options_.play + ":" + std::to_string(e.line) + ": " + e.message,
                      kBadDemoExit};
    }
    if (demo_->cutLine) {
      std::cerr << "huxlerama: " << options_.play << ":" << *demo_->cutLine
                << ": the recording breaks off in this line; it plays up to the line before\n";
    }
  }
  // A state that could not be written is told now, not after the whole game; a file that was
  // there keeps what it holds until the state is written, and one made for the try goes again
  // when the game never gets that far.
  if (!options_.state.empty() && !stateTry_.tryWrite(options_.state)) {
    throw DemoError{options_.state + ": cannot be written", kCannotWriteExit};
  }
}

Host& DemoSession::wrap(Host& inner, const TimeOfDay& startTime) {
  Host* host = &inner;
  if (demo_) {
    replaying_ =
        std::make_unique<demo::ReplayingHost>(*host, demo_->events, demo::replayEnd(*demo_));
    host = replaying_.get();
  }
  if (!options_.record.empty()) {
    const std::string file = options_.record;
    recording_ = std::make_unique<demo::RecordingHost>(
        *host, file, Game::kVersion, startTime, [this, file](const std::string& reason) {
          std::cerr << "huxlerama: " << file << ": cannot be written (" << reason
                    << "); the recording stops here, the game goes on\n";
          if (notice_) notice_("Not recording: " + reason);
        });
    if (!recording_->ok()) {
      throw DemoError{options_.record + ": cannot be created", kCannotCreateExit};
    }
    host = recording_.get();
  }
  // Only a state needs the copies; a game played without one pays nothing for them.
  if (options_.state.empty()) return *host;
  capturing_ = std::make_unique<demo::CapturingHost>(*host);
  return *capturing_;
}

PcConfig DemoSession::pcConfig(PcConfig config) const {
  if (options_.clock) {
    config.startTime = *options_.clock;
  } else if (demo_ && demo_->clock) {
    config.startTime = *demo_->clock;
  }
  return config;
}

int DemoSession::run(Program& program) {
  RunEnd end;
  auto before = program.game.afterFrame;
  program.game.afterFrame = [&] {
    ++end.frames;
    if (before) before();
  };
  int code = 0;
  try {
    code = program.run();
    end.exitCode = code;
    end.at = program.pc.now();
  } catch (const HostStop& s) {
    // The demo played to its end: the run stops where the recording stopped.
    end.at = s.at;
  } catch (...) {
    if (recording_) recording_->finish(program.pc.now());
    throw;
  }
  if (recording_) recording_->finish(end.at);
  if (!options_.state.empty()) {
    if (const auto& last = capturing_->lastFrame()) {
      end.lastPictureAt = last->at;
      end.lastPictureDigest = pictureDigest(last->pixels.data(), last->dac.data());
    }
    std::ofstream out(options_.state, std::ios::binary | std::ios::trunc);
    stateTry_.keep();
    out << jsonText(stateJson(program.game.world, end, capturing_->lines(), capturing_->tones()))
        << '\n';
    out.close();
    if (!out) throw DemoError{options_.state + ": cannot be written", kCannotWriteExit};
  }
  // A demo cut short by a failed write is told by the exit code too, unless the game's own
  // failure has one to tell.
  if (recording_ && recording_->failed() && code == 0) return kCannotCreateExit;
  return code;
}

}  // namespace hux
