/*
 * Reads a fixed-width clock time: separators first, then each pair of digits, then the ranges; a
 * malformed or out-of-range time throws UsageError.
 */
#include "tools/huxsim/args.h"

namespace hux::sim {

TimeOfDay parseClock(std::string_view s) {
  // The length is tested first because the three indexed reads rely on it.
  if (s.size() != 11 || s[2] != ':' || s[5] != ':' || s[8] != '.') {
    throw UsageError{"--clock wants HH:MM:SS.hh: " + std::string(s)};
  }
  TimeOfDay t;
  t.hours = number<std::uint8_t>(s.substr(0, 2), "--clock");
  t.minutes = number<std::uint8_t>(s.substr(3, 2), "--clock");
  t.seconds = number<std::uint8_t>(s.substr(6, 2), "--clock");
  t.hundredths = number<std::uint8_t>(s.substr(9, 2), "--clock");
  if (t.hours > 23 || t.minutes > 59 || t.seconds > 59 || t.hundredths > 99) {
    throw UsageError{"--clock out of range: " + std::string(s)};
  }
  return t;
}

}  // namespace hux::sim
