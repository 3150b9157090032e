#include "platform/web/web_host.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/pc/timing.h"
#include "platform/web/web_keys.h"

// The page's half of the host, Module.huxPage in apps/web/app.js.
// clang-format off
EM_JS(int, huxTakeKey, (char* code, int capacity, double* at), {
  const e = Module.huxPage.takeKey();
  if (!e) return 0;
  stringToUTF8(e.code, code, capacity);
  HEAPF64[at >> 3] = e.at;
  return (e.down ? 1 : 2) | (e.repeat ? 4 : 0);
});
EM_JS(int, huxPaused, (), { return Module.huxPage.paused() ? 1 : 0; });
EM_JS(int, huxHeld, (), { return Module.huxPage.held() ? 1 : 0; });
EM_JS(int, huxAgain, (), { return Module.huxPage.takeAgain() ? 1 : 0; });
EM_JS(void, huxEnded, (int code), { Module.huxPage.ended(code); });
EM_JS(void, huxPresent, (const std::uint8_t* rgba, int x, int y, int w, int h), {
  Module.huxPage.present(HEAPU8.subarray(rgba, rgba + 320 * 200 * 4), x, y, w, h);
});
EM_JS(void, huxVideoMode, (int mode), { Module.huxPage.videoMode(mode); });
EM_JS(void, huxSpeaker, (double atMs, double hz), { Module.huxPage.speaker(atMs, hz); });
EM_JS(void, huxTextLine, (const char* line, int error), {
  Module.huxPage.textLine(UTF8ToString(line), error != 0);
});
// clang-format on

namespace hux {

namespace {

constexpr int kPausedSleepMs = 50;

}  // namespace

WebHost::WebHost() : rgba_(320 * 200 * 4, 0), colours_(256, 0), dac_(768, 0xFF) {
  anchor(0);
}

void WebHost::anchor(EmuTime emu) {
  anchorEmu_ = emu;
  anchorReal_ = emscripten_get_now();
}

EmuTime WebHost::emuAt(double realMs) const {
  return anchorEmu_ + static_cast<EmuTime>(std::llround((realMs - anchorReal_) * 1e6 * speed_));
}

double WebHost::realAt(EmuTime t) const {
  return anchorReal_ + static_cast<double>(t - anchorEmu_) / 1e6 / speed_;
}

void WebHost::setSpeed(double factor) {
  if (!(factor > 0)) return;
  const EmuTime now = emuAt(emscripten_get_now());
  speed_ = factor;
  anchor(now);
}

void WebHost::begin() {
  anchor(0);
  lastStamp_ = 0;
  stoppedAt_.reset();
  capture_.clear();
  std::fill(dac_.begin(), dac_.end(), 0xFF);
}

void WebHost::waitForStart() {
  while (huxHeld()) emscripten_sleep(10);
}

void WebHost::ended(int code) {
  huxEnded(code);
  while (!huxAgain()) emscripten_sleep(kPausedSleepMs);
  // A script and its stop were for the game that ended.
  schedule_.clear();
  next_ = 0;
  stopAt_.reset();
}

void WebHost::schedule(const std::vector<InputEvent>& events) {
  schedule_.erase(schedule_.begin(), schedule_.begin() + static_cast<std::ptrdiff_t>(next_));
  next_ = 0;
  schedule_.insert(schedule_.end(), events.begin(), events.end());
  std::stable_sort(schedule_.begin(), schedule_.end(),
                   [](const InputEvent& a, const InputEvent& b) { return a.at < b.at; });
}

void WebHost::dropKeys() {
  char code[32];
  double at = 0;
  while (huxTakeKey(code, sizeof code, &at)) {
  }
}

void WebHost::takeKeys(EmuTime from, EmuTime until, std::vector<InputEvent>& events) {
  char code[32];
  double at = 0;
  while (int flags = huxTakeKey(code, sizeof code, &at)) {
    const PcKey key = pcKeyFromCode(code);
    if (key == 0) continue;
    const EmuTime t = std::max(lastStamp_, std::clamp(emuAt(at), from, until));
    lastStamp_ = t;
    events.push_back({(flags & 1) ? InputEvent::Kind::keyDown : InputEvent::Kind::keyUp, key, t,
                      (flags & 4) != 0});
  }
}

EmuTime WebHost::idle(EmuTime from, EmuTime until, std::vector<InputEvent>& events) {
  const double entered = emscripten_get_now();
  if (leftIdleAt_ >= 0) busyMs_ += entered - leftIdleAt_;
  const EmuTime reached = wait(from, until, events);
  leftIdleAt_ = emscripten_get_now();
  return reached;
}

EmuTime WebHost::wait(EmuTime from, EmuTime until, std::vector<InputEvent>& events) {
  until = std::max(until, from);
  if (huxPaused()) {
    while (huxPaused()) emscripten_sleep(kPausedSleepMs);
    dropKeys();
    anchor(from);
  }
  if (emuAt(emscripten_get_now()) - from > kMaxLagNs) anchor(from);
  lastStamp_ = from;

  // A scripted key due before `until` ends the wait at its own moment.
  EmuTime target = until;
  if (next_ < schedule_.size() && schedule_[next_].at <= until) {
    target = std::max(from, schedule_[next_].at);
  }
  if (stopAt_ && target > *stopAt_) {
    // The test reads the state and the canvas of this moment; nothing moves any more.
    stoppedAt_ = std::max(from, *stopAt_);
    for (;;) emscripten_sleep(kPausedSleepMs);
  }

  const std::size_t first = events.size();
  for (;;) {
    const EmuTime reached = emuAt(emscripten_get_now());
    takeKeys(from, std::min(reached, target), events);
    if (events.size() > first) return lastStamp_;
    if (reached >= target) break;
    const double ms = realAt(target) - emscripten_get_now();
    emscripten_sleep(static_cast<unsigned>(std::max(1.0, std::ceil(ms))));
    if (huxPaused()) {
      // Time stands still through the pause; the keys of the pause were the page's.
      const EmuTime stood = std::clamp(reached, from, target);
      while (huxPaused()) emscripten_sleep(kPausedSleepMs);
      dropKeys();
      anchor(stood);
    }
  }
  while (next_ < schedule_.size() && schedule_[next_].at <= target) {
    events.push_back(schedule_[next_++]);
    events.back().at = target;
  }
  return target;
}

void WebHost::present(EmuTime at, const std::uint8_t* pixels, const std::uint8_t* dac,
                      const ScreenRect& changed) {
  if (std::memcmp(dac, dac_.data(), dac_.size()) != 0) {
    std::memcpy(dac_.data(), dac, dac_.size());
    for (int i = 0; i < 256; ++i) {
      // Each 6-bit intensity widened to 8 bits as the desktop host and huxsim's pictures do.
      auto wide = [&](int c) -> std::uint32_t {
        const std::uint8_t v = dac[i * 3 + c];
        return static_cast<std::uint32_t>((v << 2) | (v >> 4));
      };
      // RGBA in memory order, read as a little-endian word.
      colours_[static_cast<std::size_t>(i)] =
          wide(0) | (wide(1) << 8) | (wide(2) << 16) | 0xFF000000u;
    }
  }
  const ScreenRect r = changed.empty() ? ScreenRect{0, 0, 320, 200} : changed;
  for (int y = r.y; y < r.y + r.h; ++y) {
    const std::uint8_t* from = pixels + y * 320 + r.x;
    std::uint8_t* to = rgba_.data() + (y * 320 + r.x) * 4;
    for (int x = 0; x < r.w; ++x) {
      const std::uint32_t c = colours_[from[x]];
      std::memcpy(to + x * 4, &c, 4);
    }
  }
  huxPresent(rgba_.data(), r.x, r.y, r.w, r.h);
  // Kept for the state of the run, which names the last picture by a digest, also after the
  // program has left the graphics mode.
  capture_.present(at, pixels, dac, r);
}

void WebHost::videoMode(EmuTime, std::uint8_t mode) {
  huxVideoMode(mode);
}

void WebHost::speaker(EmuTime at, std::uint32_t divisor) {
  capture_.speaker(at, divisor);
  const double hz = divisor != 0 ? static_cast<double>(timing::kPitHz) / divisor : 0;
  huxSpeaker(realAt(at), hz);
}

void WebHost::textLine(std::string_view line, bool error) {
  capture_.textLine(line, error);
  huxTextLine(capture_.lines().back().text.c_str(), error ? 1 : 0);
}

}  // namespace hux
