#pragma once
// A small JSON writer for huxsim's state and trace: objects and arrays written in order, with
// no whitespace but what the caller asks for.

#include <cstdint>
#include <string>
#include <string_view>

namespace hux::sim {

class Json {
 public:
  Json& beginObject();
  Json& endObject();
  Json& beginArray();
  Json& endArray();
  // The key of the next value inside an object.
  Json& key(std::string_view k);
  Json& value(std::int64_t v);
  Json& value(double v);
  Json& value(bool v);
  Json& value(std::string_view v);
  Json& null();

  const std::string& str() const { return out_; }

 private:
  void separate();

  std::string out_;
  bool needComma_ = false;
};

}  // namespace hux::sim
