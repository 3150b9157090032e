// The game as a player runs it: the program on the emulated PC, shown and heard through SDL2,
// with the player's settings and command line. The emulated PC starts in the data folder and
// reads the pictures and sprites from there, as the game did from its own folder on DOS.

#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "hux_window_icon.h"
#include "platform/sdl/data_folder.h"
#include "platform/sdl/screenshot.h"
#include "platform/sdl/sdl_host.h"
#include "platform/sdl/settings.h"
#include "platform/sdl/settings_write.h"
#include "program/command_line.h"
#include "program/demo_session.h"
#include "program/program.h"
#include "program/quick_states.h"
#include "program/rewind.h"
#include "program/shelf_store.h"

namespace {

constexpr int kDataExit = 1;

// What the player's command line says; what it leaves unset comes from the settings file.
struct PlayerOptions {
  std::string data, settings, window, scale;
  bool fullscreen = false, noSound = false;
};

bool parseWindowSize(const std::string& s, int& w, int& h) {
  char x = 0, rest = 0;
  std::istringstream in(s);
  return static_cast<bool>(in >> w >> x >> h) && x == 'x' && !(in >> rest) &&
         w >= hux::kMinWindowWidth && h >= hux::kMinWindowHeight && w <= 16384 && h <= 16384;
}

void addPlayerOptions(CLI::App& app, PlayerOptions& o) {
  app.set_version_flag("--version", "huxlerama " HUX_VERSION);
  app.add_flag("--fullscreen", o.fullscreen, "Start in full screen (Alt+Enter switches)");
  app.add_option("--window", o.window, "The window's size, e.g. 960x720")
      ->option_text("WxH")
      ->check(CLI::Validator(
          [](std::string& s) {
            int w = 0, h = 0;
            if (parseWindowSize(s, w, h)) return std::string();
            return std::string("wants WIDTHxHEIGHT of at least 320x240, e.g. 960x720: ") + s;
          },
          ""));
  app.add_option("--scale", o.scale, "How the picture fills the window: sharp, nearest, smooth")
      ->option_text("HOW")
      ->check(CLI::IsMember({"sharp", "nearest", "smooth"}));
  app.add_option("--data", o.data, "The folder of the game's data files (also HUXLERAMA_DATA)")
      ->option_text("DIR");
  app.add_flag("--no-sound", o.noSound, "Keep the speaker silent");
  app.add_option("--settings", o.settings,
                 "The settings file (default $XDG_CONFIG_HOME/huxlerama/settings.toml)")
      ->option_text("FILE");
}

// The player's settings file, written with every default explained when there is none yet; its
// problems are told on standard error, each in one line, and the game goes on with the defaults.
struct PlayerSettings {
  std::string path;  // empty when there is no place for one
  hux::SettingsRead read;
};

PlayerSettings readPlayerSettings(const PlayerOptions& o) {
  PlayerSettings settings;
  settings.path = o.settings.empty() ? hux::defaultSettingsPath() : o.settings;
  if (settings.path.empty()) return settings;
  settings.read = hux::readSettings(settings.path);
  if (!settings.read.found && settings.read.problems.empty()) {
    const std::string error = hux::writeSettingsFile(settings.path, hux::defaultSettingsText());
    if (!error.empty()) std::cerr << "huxlerama: " << error << '\n';
  }
  return settings;
}

// The window, sound and keys as the settings say, then as the command line says.
hux::SdlHost::Options hostOptions(const PlayerOptions& o, PlayerSettings& settings) {
  const hux::Settings& s = settings.read.settings;
  hux::SdlHost::Options host;
  host.bindings = hux::Bindings(s.keys, s.gamepad, settings.path, settings.read.problems);
  for (const std::string& p : settings.read.problems) std::cerr << "huxlerama: " << p << '\n';
  host.width = s.window.width;
  host.height = s.window.height;
  host.x = s.window.x;
  host.y = s.window.y;
  host.fullscreen = s.window.fullscreen || o.fullscreen;
  host.scale = s.window.scale;
  host.audio = s.sound.enabled && !o.noSound;
  host.volume = s.sound.volume;
  host.pauseOnFocusLoss = s.play.pauseOnFocusLoss;
  host.icon = {hux::windowIcon.width, hux::windowIcon.height, hux::windowIcon.pixels};
  host.writePng = &hux::writeScreenshot;
  if (!o.window.empty()) parseWindowSize(o.window, host.width, host.height);
  if (!o.scale.empty()) host.scale = *hux::scaleFromName(o.scale);
  return host;
}

// The folder the emulated PC starts in, where it finds the game's pictures and sprites.
hux::DataFolderChoice dataFolder(const PlayerOptions& o, const hux::Settings& s) {
  const char* env = std::getenv("HUXLERAMA_DATA");
  return hux::findDataFolder(o.data, env ? env : "", s.play.data, hux::executableFolder(),
                             HUX_INSTALLED_DATA_RELATIVE, hux::kPaletteFile);
}

// How the game ended, and the window as it was at the end.
struct GameEnd {
  int code = 0;
  int signal = 0;
  std::optional<hux::SdlHost::WindowState> window;
};

// Plays the game in the window, through the demo session (recording, playing back, the end
// state). Leaving it closes the window and the audio device on the way out.
GameEnd play(hux::SdlHost::Options host, hux::PcConfig config, hux::DemoSession& demo,
             const hux::DemoOptions& demoOptions) {
  // The keys reach the quick states only once they are made, after the program.
  hux::QuickStates* states = nullptr;
  hux::Rewind* rewinding = nullptr;
  host.onPlayerAction = [&states, &rewinding](hux::HostAction action) {
    if (!states || !rewinding) return;
    if (action == hux::HostAction::quickSave) states->askSave();
    if (action == hux::HostAction::quickLoad) states->askLoad();
    if (action == hux::HostAction::rewind) rewinding->pressed();
  };
  hux::SdlHost sdl(std::move(host));
  demo.onNotice([&sdl](const std::string& line) { sdl.showNote(line); });
  const hux::PcConfig pc = demo.pcConfig(std::move(config));
  hux::RewindTap tap(demo.wrap(sdl, pc.startTime));
  hux::Program program(tap, pc);
  hux::SnapshotPoint point(program);
  // A demo's keys replay the game only as it went: a state saved or loaded in between would
  // break the replay, so both are off with a demo.
  std::string demoVerb;
  if (!demoOptions.record.empty()) demoVerb = "is recorded";
  if (!demoOptions.play.empty()) demoVerb = "plays";
  const std::string off = demoVerb.empty() ? "" : "No saving or loading while a demo " + demoVerb;
  auto showNote = [&sdl](const std::string& text) {
    sdl.showNote(text);
    std::cout << text << std::endl;
  };
  hux::ShelfStore shelf(program, hux::player::StateShelf(hux::player::defaultStatesFolder()), [] {
    return static_cast<std::int64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                         std::chrono::system_clock::now().time_since_epoch())
                                         .count());
  });
  hux::QuickStates quick(
      program, point, shelf, off,
      {.note = showNote,
       .problem = [](const std::string& line) { std::cerr << "huxlerama: " << line << '\n'; },
       .restored = [&sdl](hux::EmuTime at) { sdl.clockSetTo(at); }});
  hux::Rewind rewind(program, point, tap, off.empty() ? "" : "No rewind while a demo " + demoVerb,
                     {.held = [&sdl] { return sdl.rewindHeld(); },
                      .standFor = [&sdl](std::int64_t ns) { return sdl.rewindFor(ns); },
                      .restored = [&sdl](hux::EmuTime at) { sdl.clockSetTo(at); },
                      .note = showNote});
  point.atFrame = [&] {
    if (quick.atFrame()) rewind.clear();
    rewind.atFrame();
  };
  states = &quick;
  rewinding = &rewind;
  GameEnd end;
  end.code = demo.run(program);
  end.window = sdl.windowState();
  end.signal = sdl.stopSignal();
  return end;
}

// The window's size and full screen are remembered when the player changed them while playing;
// everything else in the file stays as it was.
void rememberWindow(const std::string& settingsPath, const hux::SdlHost::WindowState& opened,
                    const hux::SdlHost::WindowState& now) {
  if (settingsPath.empty()) return;
  if (now.width == opened.width && now.height == opened.height &&
      now.fullscreen == opened.fullscreen) {
    return;
  }
  const std::string error =
      hux::rememberWindow(settingsPath, now.width, now.height, now.fullscreen);
  if (!error.empty()) std::cerr << "huxlerama: " << error << '\n';
}

std::vector<std::string> gameFileNames() {
  std::vector<std::string> names;
  for (const hux::DataFile& f : hux::kDataFiles) names.emplace_back(f.name);
  return names;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Huxlerama: fifteen rooms, creatures, falling objects, a train, and bombs.",
               "huxlerama"};
  PlayerOptions o;
  addPlayerOptions(app, o);
  hux::DemoOptions demoOptions;
  hux::addDemoOptions(app, demoOptions);
  if (auto code = hux::parseCommandLine(app, argc, argv)) return *code;

  // A demo that cannot be played is told before anything else happens, settings included.
  std::optional<hux::DemoSession> demo;
  try {
    demo.emplace(demoOptions);
  } catch (const hux::DemoError& e) {
    std::cerr << "huxlerama: " << e.message << '\n';
    return e.exitCode;
  }

  PlayerSettings settings = readPlayerSettings(o);
  hux::SdlHost::Options host = hostOptions(o, settings);
  // Only what the player changed while playing is remembered, not a one-off --window or
  // --fullscreen.
  const hux::SdlHost::WindowState opened{host.width, host.height, host.fullscreen};

  const hux::DataFolderChoice data = dataFolder(o, settings.read.settings);
  if (!data.error.empty()) {
    std::cerr << "huxlerama: " << data.error << '\n';
    return kDataExit;
  }
  if (const std::string notice = hux::emptyDataFolderNotice(data.folder, gameFileNames());
      !notice.empty()) {
    std::cerr << "huxlerama: " << notice << '\n';
  }
  hux::PcConfig config;
  // A data file changed while the game runs is seen within a frame.
  config.fileSystem = std::make_shared<hux::PosixFileSystem>(
      data.folder, hux::PosixFileSystem::Changes::seenAfterRefresh);
  // A game played, or recorded, starts at the desktop's time as a PC would; a demo played without
  // a clock of its own starts where huxsim starts it, so that both play it the same.
  if (demoOptions.play.empty()) config.startTime = hux::localTimeOfDay();

  GameEnd end;
  try {
    end = play(std::move(host), std::move(config), *demo, demoOptions);
  } catch (const hux::DemoError& e) {
    std::cerr << "huxlerama: " << e.message << '\n';
    return e.exitCode;
  }
  if (end.window) rememberWindow(settings.path, opened, *end.window);
  // Ended by a signal: the shell's convention, 128 and its number.
  if (end.signal != 0) return 128 + end.signal;
  return end.code;
}
