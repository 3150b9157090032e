/*
 * Adds the shared clock option and parses a program's arguments, turning the outcome into an exit
 * code or leave to run.
 */
#include "program/command_line.h"

#include <iostream>

#include "platform/demo/script.h"

namespace hux {

void addClockOption(CLI::App& app, std::optional<TimeOfDay>& clock) {
  // The callback keeps a reference to `clock`, which must still exist when the app is parsed.
  app.add_option_function<std::string>(
         "--clock",
         [&clock](const std::string& s) {
           clock = demo::parseClock(s);
           if (!clock) throw CLI::ValidationError("--clock", "wants HH:MM:SS.hh: " + s);
         },
         "The time of day the PC starts at (else a demo's or script's own clock; else the "
         "desktop's time in the game, 12:00:00.00 in the tools)")
      ->option_text("HH:MM:SS.hh");
}

std::optional<int> parseCommandLine(CLI::App& app, int argc, char** argv) {
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    // Help and version are themselves ParseErrors in CLI11, so they are caught before the general
    // case.
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    std::cerr << app.get_name() << ": " << e.what() << '\n' << app.help();
    return kUsageExitCode;
  }
  return std::nullopt;
}

}  // namespace hux
