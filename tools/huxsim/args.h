#pragma once
// Command-line values shared by huxsim and huxplan.

#include <charconv>
#include <string>
#include <string_view>

#include "platform/pc/pc.h"

namespace hux::sim {

// A command line that cannot be read; the message says why.
struct UsageError {
  std::string message;
};

// The whole of `s` as a number of type T; `what` names the option in the error.
template <class T>
T number(std::string_view s, const char* what) {
  T v{};
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size()) {
    throw UsageError{std::string("not a number for ") + what + ": " + std::string(s)};
  }
  return v;
}

// A time of day written HH:MM:SS.hh, as --clock takes it.
TimeOfDay parseClock(std::string_view s);

}  // namespace hux::sim
