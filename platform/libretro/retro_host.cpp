/*
 * Runs the program on its own stack, one emulated frame a call. frame() sets the moment the frame
 * ends and resumes the program; idle(), called from inside it, hands over the waiting keys and
 * yields once that moment is reached. What present() and speaker() leave on the way is the frame's
 * picture and the synth's input, which frame() renders last. Both sides share plain members
 * without locks, since they run in turns on one thread.
 */
#include "platform/libretro/retro_host.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "platform/pc/timing.h"

namespace hux {

namespace {

// Samples per frame as a fraction in lowest terms: 48,000 x 14,368,000,000 / 1,007 ns a frame is
// 689,664 / 1,007 samples.
constexpr std::int64_t kSampleNum = timing::kFrameNsNum * RetroHost::kSampleRate;
constexpr std::int64_t kSampleDen = timing::kFrameNsDen * 1'000'000'000;
constexpr std::int64_t kSampleGcd = std::gcd(kSampleNum, kSampleDen);

// Spreads a 6-bit level over 8 bits by repeating its top bits below: 63 gives 252 | 3 = 255, 32
// gives 128 | 2 = 130. A level above 63 would spill into the next colour of the pixel.
std::uint32_t widen(std::uint8_t v) {
  return static_cast<std::uint32_t>((v << 2) | (v >> 4));
}

}  // namespace

RetroHost::RetroHost() : picture_(kWidth * kHeight, 0), synth_(kSampleRate, 0) {}

RetroHost::~RetroHost() {
  stop();
}

void RetroHost::stop() {
  if (stack_ && stack_->started() && !stack_->finished()) {
    // idle() looks at this when its yield() returns, so it must be set before the resume, which
    // then unwinds the program instead of running it on.
    stopping_ = true;
    stack_->resume();
  }
  ended_ = true;
}

double RetroHost::framesPerSecond() {
  return static_cast<double>(timing::kFrameNsDen) * 1e9 / static_cast<double>(timing::kFrameNsNum);
}

std::int64_t RetroHost::samplesBefore(std::int64_t frames) {
  // Rounding the running total, not each frame, carries the remainder along: one frame gives 684
  // samples, two give 1,369, so the second holds 685.
  return frames * (kSampleNum / kSampleGcd) / (kSampleDen / kSampleGcd);
}

void RetroHost::start(std::function<int()> program) {
  program_ = std::move(program);
  stack_ = std::make_unique<ProgramStack>([this] {
    try {
      exitCode_ = program_();
    } catch (const HostStop&) {
      // Stopped from outside: no exit code of its own.
    } catch (...) {
      exitCode_ = 1;
    }
    ended_ = true;
  });
}

void RetroHost::startAt(std::function<int()> program, std::int64_t frame) {
  start(std::move(program));
  frames_ = frame;
  synth_.startExactAt(samplesBefore(frame));
}

void RetroHost::press(std::uint32_t source, PcKey key) {
  if (held_.count(source)) return;
  held_[source] = key;
  keyLog_.push_back({frames_, source, key});
  router_.press(source, key, false, 0, pending_);
}

void RetroHost::release(std::uint32_t source) {
  if (!held_.erase(source)) return;
  keyLog_.push_back({frames_, source, 0});
  router_.release(source, false, 0, pending_);
}

void RetroHost::holdQuietly(std::uint32_t source, PcKey key) {
  if (held_.count(source)) return;
  held_[source] = key;
  // The router has to know of the hold for a later release() to work; the events it makes here are
  // dropped.
  std::vector<InputEvent> told;
  router_.press(source, key, false, 0, told);
}

void RetroHost::frame() {
  boundary_ = timing::frameStart(frames_ + 1);
  if (stack_ && !ended_) stack_->resume();
  // Keys for a program that has ended go nowhere.
  if (ended_) pending_.clear();
  ++frames_;

  const std::int64_t count = samplesBefore(frames_) - samplesBefore(frames_ - 1);
  mono_.resize(static_cast<std::size_t>(count));
  synth_.renderExact(mono_.data(), mono_.size());
  sound_.resize(mono_.size() * 2);
  for (std::size_t i = 0; i < mono_.size(); ++i) sound_[2 * i] = sound_[2 * i + 1] = mono_[i];
}

EmuTime RetroHost::idle(EmuTime from, EmuTime, std::vector<InputEvent>& events) {
  // The picture at the frame's end has been taken: the frame is over.
  while (from >= boundary_) {
    // frame() moves boundary_ on before it resumes, so a wait that starts late yields once for
    // each boundary it has passed.
    stack_->yield();
    if (stopping_) throw HostStop{from};
  }
  if (!pending_.empty()) {
    for (InputEvent& e : pending_) {
      // press() and release() stamp 0, as the moment is known only here.
      e.at = from;
      events.push_back(e);
    }
    pending_.clear();
    return from;
  }
  return boundary_;
}

void RetroHost::present(EmuTime, const std::uint8_t* pixels, const std::uint8_t* dac,
                        const ScreenRect& changed) {
  ScreenRect box = changed;
  if (!paletteValid_ || std::memcmp(dac_, dac, sizeof dac_) != 0) {
    std::memcpy(dac_, dac, sizeof dac_);
    for (int i = 0; i < 256; ++i) {
      palette_[i] = widen(dac[3 * i]) << 16 | widen(dac[3 * i + 1]) << 8 | widen(dac[3 * i + 2]);
    }
    paletteValid_ = true;
    // picture_ holds colours, not palette indices, so a new palette means drawing every pixel
    // again, not just the changed box.
    box = {0, 0, kWidth, kHeight};
  }
  for (int y = box.y; y < box.y + box.h; ++y) {
    const std::uint8_t* from = pixels + y * kWidth + box.x;
    std::uint32_t* to = &picture_[static_cast<std::size_t>(y * kWidth + box.x)];
    for (int x = 0; x < box.w; ++x) to[x] = palette_[from[x]];
  }
}

void RetroHost::videoMode(EmuTime, std::uint8_t) {
  std::fill(picture_.begin(), picture_.end(), 0u);
  paletteValid_ = false;
}

void RetroHost::speaker(EmuTime at, std::uint32_t divisor) {
  synth_.change(at, divisor);
}

void RetroHost::textLine(std::string_view line, bool error) {
  if (textSink_) textSink_(line, error);
}

}  // namespace hux
