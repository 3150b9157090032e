// The game as a player runs it: the program on the emulated PC, shown and heard through SDL2.
// It reads its data files from the current directory, as it did on DOS.

#include <CLI/CLI.hpp>
#include <iostream>

#include "platform/sdl/sdl_host.h"
#include "program/demo_session.h"
#include "program/program.h"

int main(int argc, char** argv) {
  CLI::App app{"Huxlerama", "huxlerama"};
  hux::DemoOptions demoOptions;
  hux::addDemoOptions(app, demoOptions);
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    std::cerr << "huxlerama: " << e.what() << '\n' << app.help();
    return 64;
  }
  try {
    // A demo that cannot be played is told before any window opens.
    hux::DemoSession demo(demoOptions);
    hux::SdlHost host;
    const hux::PcConfig config = demo.pcConfig({});
    hux::Program program(demo.wrap(host, config.startTime), config);
    // Returning from here closes the window and the audio device on the way out.
    return demo.run(program);
  } catch (const hux::DemoError& e) {
    std::cerr << "huxlerama: " << e.message << '\n';
    return e.exitCode;
  }
}
