/*
 * Renders the speaker's wave in SDL's audio callback, which runs on a thread of its own. A buffer
 * is rendered for the emulated moment that clock_ gives at the present counter reading; setClock()
 * replaces clock_ from outside, so both sides take clockMutex_.
 */
#include "platform/sdl/sdl_audio.h"

namespace hux {

namespace {

// 256 samples at 48 kHz is 5.3 ms a buffer.
constexpr int kRate = 48'000;
constexpr int kSamples = 256;

}  // namespace

std::unique_ptr<SdlAudio> SdlAudio::open(const RealClock& clock) {
  std::unique_ptr<SdlAudio> a(new SdlAudio);
  a->clock_ = clock;
  SDL_AudioSpec want{};
  want.freq = kRate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = kSamples;
  want.callback = &SdlAudio::callback;
  want.userdata = a.get();
  SDL_AudioSpec have{};
  // The device may run at its own rate; SDL converts format and channels for us.
  a->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (a->device_ == 0) return nullptr;
  // 256 samples at 48,000 Hz give 5,333,333 ns. The figures come from what the device granted, as
  // its rate may differ from the request.
  const EmuTime buffer = EmuTime{have.samples} * 1'000'000'000 / have.freq;
  a->synth_ = std::make_unique<SpeakerSynth>(have.freq, buffer + kMarginNs);
  // Starts the callback, which needs clock_ and synth_ set by now.
  SDL_PauseAudioDevice(a->device_, 0);
  return a;
}

SdlAudio::~SdlAudio() {
  // Closing the device ends the callback before the members it uses are destroyed.
  if (device_ != 0) SDL_CloseAudioDevice(device_);
}

void SdlAudio::setClock(const RealClock& clock) {
  std::lock_guard lock(clockMutex_);
  clock_ = clock;
}

void SdlAudio::callback(void* self, Uint8* stream, int bytes) {
  auto* a = static_cast<SdlAudio*>(self);
  EmuTime now;
  {
    std::lock_guard lock(a->clockMutex_);
    now = a->clock_->emuAt(SDL_GetPerformanceCounter());
  }
  auto* samples = reinterpret_cast<std::int16_t*>(stream);
  const std::size_t count = static_cast<std::size_t>(bytes) / sizeof(std::int16_t);
  a->synth_->render(samples, count, now);
}

}  // namespace hux
