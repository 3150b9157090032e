/*
 * Runs the emulated program's clock, input and output inside a web page. Page events enter through
 * the key, pad, focus and pause methods, get an emulated moment from stamp() and collect in
 * pending_ until wait() hands them to the program. wait() sleeps with emscripten_sleep, which
 * gives the page its turn, so those events arrive while the program stands in a sleep. Emulated
 * time is worked out from one anchor pair and a speed, and whatever shifts the clock sets that
 * pair anew. Pictures, tones and text go out through the calls on Module.huxPage.
 */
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
EM_JS(void, huxSetPaused, (int on), { Module.huxPage.setPaused(on !== 0); });
EM_JS(int, huxHeld, (), { return Module.huxPage.held() ? 1 : 0; });
EM_JS(int, huxAgain, (), { return Module.huxPage.takeAgain() ? 1 : 0; });
EM_JS(void, huxEnded, (int code), { Module.huxPage.ended(code); });
// The subarray is a view of the program's memory, not a copy: it covers the whole picture and
// changes with the next one drawn.
EM_JS(void, huxPresent, (const std::uint8_t* rgba, int x, int y, int w, int h), {
  Module.huxPage.present(HEAPU8.subarray(rgba, rgba + 320 * 200 * 4), x, y, w, h);
});
EM_JS(void, huxNote, (const char* text, int ms), {
  Module.huxPage.note(UTF8ToString(text), ms);
});
EM_JS(void, huxNotice, (const char* line), { Module.huxPage.notice(UTF8ToString(line)); });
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

// No 6-bit intensity equals 0xFF, so the first present() finds the palette changed and builds
// colours_.
WebHost::WebHost() : rgba_(320 * 200 * 4, 0), colours_(256, 0), dac_(768, 0xFF) {
  anchor(0);
}

void WebHost::anchor(EmuTime emu) {
  anchorEmu_ = emu;
  anchorReal_ = emscripten_get_now();
}

// At speed 2, a real time 10 ms past the anchor gives anchorEmu_ + 20,000,000 ns.
EmuTime WebHost::emuAt(double realMs) const {
  return anchorEmu_ + static_cast<EmuTime>(std::llround((realMs - anchorReal_) * 1e6 * speed_));
}

double WebHost::realAt(EmuTime t) const {
  return anchorReal_ + static_cast<double>(t - anchorEmu_) / 1e6 / speed_;
}

void WebHost::setSpeed(double factor) {
  // Written as a negation so that NaN is refused along with zero and negative factors; realAt()
  // divides by the speed.
  if (!(factor > 0)) return;
  // The moment is read at the old speed and anchored after the change, so the clock runs on
  // without a jump.
  const EmuTime now = emuAt(emscripten_get_now());
  speed_ = factor;
  anchor(now);
}

void WebHost::begin() {
  anchor(0);
  lastStamp_ = from_ = until_ = 0;
  stoppedAt_.reset();
  pending_.clear();
  rewindKey_.reset();
  // Must come before input_.reset(), while input_ can still tell that the page is showing a pause.
  if (input_.paused()) huxSetPaused(0);
  input_.reset();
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
  replaying_ = false;
}

void WebHost::schedule(const std::vector<InputEvent>& events) {
  // Events already played, those before next_, are dropped first. The stable sort then keeps
  // events of the same moment in the order given, such as a press before its release.
  schedule_.erase(schedule_.begin(), schedule_.begin() + static_cast<std::ptrdiff_t>(next_));
  next_ = 0;
  schedule_.insert(schedule_.end(), events.begin(), events.end());
  std::stable_sort(schedule_.begin(), schedule_.end(),
                   [](const InputEvent& a, const InputEvent& b) { return a.at < b.at; });
}

EmuTime WebHost::stamp(double atMs) {
  if (input_.paused()) return lastStamp_ = std::max(lastStamp_, input_.pausedAt());
  // Keeps stamps inside the current wait and never falling. With a wait from 100 to 200, an event
  // at 250 is stamped 200, and one handled after it at 150 is stamped 200 too.
  lastStamp_ = std::max(lastStamp_, std::clamp(emuAt(atMs), from_, until_));
  return lastStamp_;
}

HostAction WebHost::react(PlayerInput::Reaction r) {
  if (r.pause == Pause::Change::began) huxSetPaused(1);
  if (r.pause == Pause::Change::ended) {
    // The clock goes on from the moment it stopped at: no catch-up, no gap in the program.
    anchor(input_.pausedAt());
    lastStamp_ = std::max(lastStamp_, input_.pausedAt());
    huxSetPaused(0);
  }
  return r.action;
}

HostAction WebHost::key(std::string_view code, char typed, bool down, bool taken, double atMs) {
  const HostKey place = code == "Pause" ? kPauseKey : pcKeyFromCode(code);
  if (place == 0) return HostAction::none;
  const EmuTime at = stamp(atMs);
  if (taken) return react(input_.keyAs(place, {0, HostAction::fullscreen}, down, at, pending_));
  const PlayerInput::Reaction r = input_.key(place, typed, down, at, pending_);
  // The key that asked for the rewind is remembered, since rewindFor() goes on only while that
  // same key is down.
  if (down && r.action == HostAction::rewind) rewindKey_ = place;
  if (!down && rewindKey_ == place) rewindKey_.reset();
  return react(r);
}

HostAction WebHost::padButton(int pad, int button, bool down, double atMs) {
  return react(input_.padButton(pad, button, down, stamp(atMs), pending_));
}

HostAction WebHost::padAxis(int pad, int axis, int value, double atMs) {
  return react(input_.padAxis(pad, axis, value, stamp(atMs), pending_));
}

void WebHost::padGone(int pad, double atMs) {
  input_.padGone(pad, stamp(atMs), pending_);
}

void WebHost::focus(bool has, double atMs) {
  // The keys the page no longer hears are all let go, the rewind's too.
  rewindKey_.reset();
  react(input_.focus(has, stamp(atMs), pending_));
}

void WebHost::hidden(bool is, double atMs) {
  rewindKey_.reset();
  react(input_.hidden(is, stamp(atMs), pending_));
}

void WebHost::resume(double atMs) {
  react(input_.resume(stamp(atMs), pending_));
}

void WebHost::notice(std::string_view line) {
  const std::string text(line);
  huxNotice(text.c_str());
}

void WebHost::showNote(std::string_view text) {
  const std::string line(text);
  huxNote(line.c_str(), kNoteMs);
}

bool WebHost::rewindFor(std::int64_t ns) {
  const double end =
      emscripten_get_now() + static_cast<double>(std::max<std::int64_t>(ns, 0)) / 1e6;
  for (;;) {
    // The keys pressed meanwhile go nowhere: the program is not running.
    pending_.clear();
    if (!rewindKey_) break;
    const double left = end - emscripten_get_now();
    if (left <= 0) break;
    // Sleeps of at most 50 ms let a release of the key end the rewind early.
    emscripten_sleep(static_cast<unsigned>(std::clamp(std::ceil(left), 1.0, 50.0)));
  }
  pending_.clear();
  return rewindKey_.has_value();
}

void WebHost::clockSetTo(EmuTime at) {
  anchor(at);
  // Set outright, not through max(), so that stamps can follow the clock backwards.
  lastStamp_ = at;
}

EmuTime WebHost::idle(EmuTime from, EmuTime until, std::vector<InputEvent>& events) {
  const double entered = emscripten_get_now();
  // Counts the time between leaving one idle() and entering the next; a negative leftIdleAt_ means
  // there is none to count from.
  if (leftIdleAt_ >= 0) busyMs_ += entered - leftIdleAt_;
  const EmuTime reached = wait(from, until, events);
  leftIdleAt_ = emscripten_get_now();
  return reached;
}

EmuTime WebHost::wait(EmuTime from, EmuTime until, std::vector<InputEvent>& events) {
  until = std::max(until, from);
  while (input_.paused()) emscripten_sleep(kPausedSleepMs);
  // Too far behind, the clock is tied to the program's moment instead of making it rush to catch
  // up.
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
    // Never returns, but the sleeps keep the page alive.
    for (;;) emscripten_sleep(kPausedSleepMs);
  }

  from_ = from;
  until_ = target;
  for (;;) {
    if (replaying_) pending_.clear();
    if (!pending_.empty()) {
      events.insert(events.end(), pending_.begin(), pending_.end());
      pending_.clear();
      // This can be earlier than the target: input ends the wait at the moment of its last stamp.
      return lastStamp_;
    }
    const EmuTime reached = emuAt(emscripten_get_now());
    if (reached >= target) break;
    const double ms = realAt(target) - emscripten_get_now();
    // Rounded up so as not to wake just short of the target: 0.3 ms left becomes 1 ms. The loop
    // checks the clock again in any case.
    emscripten_sleep(static_cast<unsigned>(std::max(1.0, std::ceil(ms))));
    // Time stands still through a pause; its end ties the clock anew where it stopped.
    while (input_.paused()) emscripten_sleep(kPausedSleepMs);
  }
  while (next_ < schedule_.size() && schedule_[next_].at <= target) {
    events.push_back(schedule_[next_++]);
    // An overdue event takes the moment of delivery: one scripted for 90 in a wait from 100 is
    // handed over as 100.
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
        // The top two bits fill the low ones, so the range ends at full white: 63 gives 252 + 3 =
        // 255, and 32 gives 128 + 2 = 130.
        return static_cast<std::uint32_t>((v << 2) | (v >> 4));
      };
      // RGBA in memory order, read as a little-endian word.
      colours_[static_cast<std::size_t>(i)] =
          wide(0) | (wide(1) << 8) | (wide(2) << 16) | 0xFF000000u;
    }
  }
  // An empty rectangle stands for the whole picture.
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
  // The tone's moment is turned into the page's milliseconds. Divisor 1193 gives about 1000 Hz;
  // divisor 0, silence, is sent as 0 Hz.
  huxSpeaker(realAt(at), hz);
}

void WebHost::textLine(std::string_view line, bool error) {
  capture_.textLine(line, error);
  // The line is taken from capture_ because a string_view need not end in the zero byte that
  // UTF8ToString looks for, so capture_ must store it first.
  huxTextLine(capture_.lines().back().text.c_str(), error ? 1 : 0);
}

}  // namespace hux
