/*
 * Appends JSON text to one string, with needComma_ carrying the state between calls. A finished
 * value or closed container sets it; separate writes the comma it calls for and clears it, so the
 * first item after an opening bracket gets none. The caller must pair begins with ends and put a
 * key before each object member's value.
 */
#include "tools/huxsim/json.h"

#include <cmath>
#include <cstdio>

namespace hux::sim {

void Json::separate() {
  if (needComma_) out_ += ',';
  needComma_ = false;
}

Json& Json::beginObject() {
  separate();
  out_ += '{';
  return *this;
}

Json& Json::endObject() {
  out_ += '}';
  needComma_ = true;
  return *this;
}

Json& Json::beginArray() {
  separate();
  out_ += '[';
  return *this;
}

Json& Json::endArray() {
  out_ += ']';
  needComma_ = true;
  return *this;
}

Json& Json::key(std::string_view k) {
  // Written as a string value, so a key gets the same comma and escapes; the flag is then cleared
  // or a comma would follow the colon.
  value(k);
  out_ += ':';
  needComma_ = false;
  return *this;
}

Json& Json::value(std::int64_t v) {
  separate();
  out_ += std::to_string(v);
  needComma_ = true;
  return *this;
}

Json& Json::value(double v) {
  separate();
  if (!std::isfinite(v)) {
    out_ += "null";
  } else {
    char buf[32];
    // Seventeen significant digits let a double be read back exactly: 0.1 becomes
    // 0.10000000000000001.
    std::snprintf(buf, sizeof buf, "%.17g", v);
    out_ += buf;
  }
  needComma_ = true;
  return *this;
}

Json& Json::value(bool v) {
  separate();
  out_ += v ? "true" : "false";
  needComma_ = true;
  return *this;
}

Json& Json::value(std::string_view v) {
  separate();
  out_ += '"';
  for (unsigned char c : v) {
    if (c == '"' || c == '\\') {
      out_ += '\\';
      out_ += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7F) {
      // Names are 8-bit DOS text: every byte outside printable ASCII is written as its code.
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out_ += buf;
    } else {
      out_ += static_cast<char>(c);
    }
  }
  out_ += '"';
  needComma_ = true;
  return *this;
}

Json& Json::null() {
  separate();
  out_ += "null";
  needComma_ = true;
  return *this;
}

}  // namespace hux::sim
