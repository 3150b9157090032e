/*
 * Folds a run's output calls into one standing picture and two growing lists; a tone's length is
 * known only when the next speaker call arrives, so calls must come in time order.
 */
#include "platform/capture.h"

#include <cstring>

#include "platform/pc/timing.h"

namespace hux {

void Capture::present(EmuTime at, const std::uint8_t* pixels, const std::uint8_t* dac,
                      const ScreenRect& changed) {
  ScreenRect box = changed;
  if (!last_) {
    last_.emplace();
    // The new frame is all zeros, so pixels outside a smaller box would stay 0.
    box = {0, 0, 320, 200};
  }
  last_->at = at;
  for (int y = box.y; y < box.y + box.h; ++y) {
    std::memcpy(&last_->pixels[static_cast<std::size_t>(y * 320 + box.x)], pixels + y * 320 + box.x,
                static_cast<std::size_t>(box.w));
  }
  // Copied whatever the box, so a colour change without changed pixels is kept.
  std::memcpy(last_->dac.data(), dac, last_->dac.size());
}

void Capture::speaker(EmuTime at, std::uint32_t divisor) {
  // Only an open tone is closed: started at 100 and stopped at 150 it keeps length 50, even if
  // another stop follows at 200.
  if (!tones_.empty() && tones_.back().length < 0) tones_.back().length = at - tones_.back().start;
  if (divisor != 0) {
    tones_.push_back(Tone{static_cast<std::uint32_t>(timing::kPitHz / divisor), at, -1});
  }
}

void Capture::textLine(std::string_view line, bool error) {
  lines_.push_back(TextLine{std::string(line), error});
}

void Capture::clear() {
  lines_.clear();
  tones_.clear();
  last_.reset();
}

}  // namespace hux
