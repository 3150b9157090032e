// The game's tones as the sound card gets them: the SDL host on SDL's disk audio driver, which
// writes every sample it is handed to a file and asks for buffers on its own clock, not quite the
// real one. A program on the emulated PC plays the pickup and the train tones through the
// run-time's tone and delay, one each frame of two retraces as the game's frame loop does, so
// their edges fall everywhere in the card's 256-sample buffers; the file must hold each tone at
// its emulated length to the sample, whenever the program handed its end over in time.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pc/pc.h"
#include "platform/runtime.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_host.h"

namespace hux {
namespace {

constexpr int kRate = 48'000;  // what the host asks for; the disk driver takes it as it is

void waitRetrace(Pc& pc) {
  while (pc.in(0x3DA) & 8) {
  }
  while (!(pc.in(0x3DA) & 8)) {
  }
}

// The SDL host, noting when on the real clock each change of the speaker reached it.
class Noting : public Host {
 public:
  explicit Noting(Host& host) : host_(host) {}
  bool hasDisplay() const override { return host_.hasDisplay(); }
  bool hasAudio() const override { return host_.hasAudio(); }
  EmuTime idle(EmuTime from, EmuTime until, std::vector<InputEvent>& events) override {
    return host_.idle(from, until, events);
  }
  void present(EmuTime at, const std::uint8_t* pixels, const std::uint8_t* dac,
               const ScreenRect& changed) override {
    host_.present(at, pixels, dac, changed);
  }
  void videoMode(EmuTime at, std::uint8_t mode) override { host_.videoMode(at, mode); }
  void speaker(EmuTime at, std::uint32_t divisor) override {
    host_.speaker(at, divisor);
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    handedOver.push_back(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count() - at);
  }
  void textLine(std::string_view line, bool error) override { host_.textLine(line, error); }

  // For each change, how far ahead of its emulated moment the real clock was when it came, in ns:
  // the program's lag plus a constant.
  std::vector<EmuTime> handedOver;

 private:
  Host& host_;
};

struct Sounded {
  std::size_t length;  // samples
  int edges;           // changes of sign inside it
};

// The tones in a run of samples: each a stretch of sound between runs of silence. A sample that an
// edge of the wave halves is 0 as well, so silence is at least a few samples of 0.
std::vector<Sounded> tonesIn(const std::vector<std::int16_t>& s) {
  std::vector<Sounded> tones;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && s[i] == 0) ++i;
    if (i == s.size()) break;
    std::size_t last = i;
    int edges = 0;
    for (std::size_t j = i + 1; j < s.size() && j < last + 4; ++j) {
      if (s[j] == 0) continue;
      edges += (s[j] > 0) != (s[last] > 0);
      last = j;
    }
    tones.push_back({last + 1 - i, edges});
    i = last + 1;
  }
  return tones;
}

TEST(SdlAudio, TheDiskDriverGetsEveryToneAtItsLengthToTheSample) {
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("hux-disk-audio-" + std::to_string(getpid()));
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  constexpr int kFrames = 60;
  std::vector<EmuTime> handedOver;
  {
    SdlHost sdl;
    ASSERT_TRUE(sdl.hasAudio());
    Noting host(sdl);
    Pc pc(host);
    Runtime runtime(pc);
    for (int frame = 0; frame < kFrames; ++frame) {
      waitRetrace(pc);
      waitRetrace(pc);
      const bool pickup = frame % 2 == 0;
      runtime.toneOn(pickup ? 800 : 700);
      runtime.delay(pickup ? 7 : 10);
      runtime.toneOff();
    }
    // The last tone through the latency and out of the card's buffer.
    runtime.delay(100);
    handedOver = host.handedOver;
  }
  unsetenv("SDL_AUDIODRIVER");
  unsetenv("SDL_DISKAUDIOFILE");
  std::ifstream in(file, std::ios::binary);
  std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::filesystem::remove(file);
  std::vector<std::int16_t> samples(bytes.size() / 2);
  std::memcpy(samples.data(), bytes.data(), samples.size() * 2);

  std::vector<Sounded> tones = tonesIn(samples);
  ASSERT_EQ(tones.size(), std::size_t{kFrames});
  ASSERT_EQ(handedOver.size(), 2 * tones.size());
  // The program never runs ahead of the real clock: the least lag is none. A tone whose end came
  // later than the latency allows for (less what the card's drift and its own late calls take
  // of it) may rightly sound on; a busy machine makes a few, never most.
  const EmuTime prompt = *std::min_element(handedOver.begin(), handedOver.end());
  std::size_t checked = 0;
  for (std::size_t i = 0; i < tones.size(); ++i) {
    const bool pickup = i % 2 == 0;
    SCOPED_TRACE(testing::Message() << "tone " << i << (pickup ? ", pickup" : ", train"));
    if (handedOver[2 * i + 1] - prompt > SdlAudio::kMarginNs - 5 * kNsPerMs) continue;
    ++checked;
    // 7 ms or 10 ms at 48 kHz, one sample either way.
    EXPECT_NEAR(static_cast<double>(tones[i].length), pickup ? 336 : 480, 1);
    // 800 Hz for 7 ms is 5.6 periods, 700 Hz for 10 ms 7: two edges a period, the first rise
    // being the tone's start.
    EXPECT_NEAR(tones[i].edges, pickup ? 11 : 13, 1);
  }
  EXPECT_GE(checked, tones.size() * 3 / 4);
}

}  // namespace
}  // namespace hux
