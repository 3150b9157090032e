/*
 * Runs the game until a ProgramExit carries its exit code out, and reads the local time of day for
 * the PC's clock.
 */
#include "program/program.h"

#include <algorithm>
#include <chrono>
#include <ctime>

namespace hux {

int Program::run() {
  try {
    game.run();
  } catch (const ProgramExit& e) {
    return e.code;
  }
}

int Program::resume() {
  try {
    game.resume();
  } catch (const ProgramExit& e) {
    return e.code;
  }
}

TimeOfDay localTimeOfDay() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  if (!localtime_r(&seconds, &local)) return {};
  // What is left after whole seconds: 987 ms gives 987 / 10 = 98 hundredths.
  const auto sinceSecond = now - std::chrono::time_point_cast<std::chrono::seconds>(now);
  const auto hundredths =
      std::chrono::duration_cast<std::chrono::milliseconds>(sinceSecond).count() / 10;
  TimeOfDay t;
  t.hours = static_cast<std::uint8_t>(local.tm_hour);
  t.minutes = static_cast<std::uint8_t>(local.tm_min);
  // A leap second shows as the last second of its minute.
  t.seconds = static_cast<std::uint8_t>(std::min(local.tm_sec, 59));
  // A system time before the epoch would leave a negative remainder, which is held at 0.
  t.hundredths = static_cast<std::uint8_t>(std::clamp<long long>(hundredths, 0, 99));
  return t;
}

}  // namespace hux
