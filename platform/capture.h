#pragma once
// What a run showed, sounded and wrote, as a host keeps it for whoever looks afterwards: the
// tones of the speaker, the text lines and the last picture. The headless host, the web host and
// the demo session's capturing host all keep the same records the same way, through here.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host.h"

namespace hux {

struct Tone {
  std::uint32_t hz = 0;  // 1,193,182 / divisor, rounded down
  EmuTime start = 0;
  EmuTime length = 0;  // -1 while it still sounds
  bool operator==(const Tone&) const = default;
};

struct Frame {
  EmuTime at = 0;
  std::array<std::uint8_t, 320 * 200> pixels{};
  std::array<std::uint8_t, 768> dac{};
};

struct TextLine {
  std::string text;
  bool error = false;
};

class Capture {
 public:
  // A picture presented at `at`. Only the `changed` box is copied, the rest being the last
  // picture's; the first picture is copied whole.
  void present(EmuTime at, const std::uint8_t* pixels, const std::uint8_t* dac,
               const ScreenRect& changed);
  // The speaker from `at` on: the tone sounding ends there, and a divisor other than 0 starts
  // the next one.
  void speaker(EmuTime at, std::uint32_t divisor);
  void textLine(std::string_view line, bool error);
  // Everything forgotten, as before the first picture.
  void clear();

  const std::vector<TextLine>& lines() const { return lines_; }
  const std::vector<Tone>& tones() const { return tones_; }
  // The last picture shown, if any.
  const std::optional<Frame>& lastFrame() const { return last_; }

 private:
  std::vector<TextLine> lines_;
  std::vector<Tone> tones_;
  std::optional<Frame> last_;
};

}  // namespace hux
