#pragma once
// The sound card: the speaker's square wave played through an SDL audio device, in step with the
// emulated clock as the real clock shows it. Internal to the SDL host.

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/sdl/real_clock.h"
#include "platform/speaker_synth.h"

namespace hux {

class SdlAudio {
 public:
  // The sound runs a buffer and this margin behind the emulated clock: about 20 ms, and with the
  // device's own buffering about 30 in all. A change the program hands over later than this
  // after its moment may come after its moment played, and a tone whose end does sounds on
  // until it comes. On a busy machine the program's thread, woken late, can take 15 ms.
  static constexpr EmuTime kMarginNs = 15 * kNsPerMs;

  // Opens the default device (SDL audio must be initialised) and starts it; nullptr when there
  // is none. `clock` is the emulated clock's tie to the performance counter.
  static std::unique_ptr<SdlAudio> open(const RealClock& clock);
  ~SdlAudio();
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  // The emulated clock was tied anew.
  void setClock(const RealClock& clock);
  void speaker(EmuTime at, std::uint32_t divisor) { synth_->change(at, divisor); }
  // The device stops while the game is paused; the wave is played at `percent` (0 .. 100).
  void pause(bool paused) { SDL_PauseAudioDevice(device_, paused ? 1 : 0); }
  void setVolume(int percent) { synth_->setVolume(percent); }

 private:
  SdlAudio() = default;
  static void callback(void* self, Uint8* stream, int bytes);

  SDL_AudioDeviceID device_ = 0;
  std::unique_ptr<SpeakerSynth> synth_;
  std::mutex clockMutex_;
  std::optional<RealClock> clock_;
};

}  // namespace hux
