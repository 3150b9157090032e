#pragma once
// The game's strings: a length byte and up to 255 8-bit characters, no terminator.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace hux {

class PString {
 public:
  static constexpr std::size_t kMaxLength = 255;

  constexpr PString() = default;
  // Longer texts are cut at 255 characters, as an assignment to such a string would.
  PString(std::string_view text) { assign(text); }  // NOLINT: implicit on purpose, like a literal
  PString(const char* text) : PString(std::string_view(text)) {}

  void assign(std::string_view text) {
    length_ = static_cast<std::uint8_t>(std::min(text.size(), kMaxLength));
    std::memcpy(chars_.data(), text.data(), length_);
  }
  std::size_t size() const { return length_; }
  bool empty() const { return length_ == 0; }
  std::string_view view() const { return {chars_.data(), length_}; }
  std::string str() const { return std::string(view()); }
  // The first n characters (all of them when there are fewer).
  PString left(std::size_t n) const { return PString(view().substr(0, n)); }

  friend bool operator==(const PString& a, const PString& b) { return a.view() == b.view(); }

 private:
  std::uint8_t length_ = 0;
  std::array<char, kMaxLength> chars_{};
};

}  // namespace hux
