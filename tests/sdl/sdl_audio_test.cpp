// The game's tones as the sound card gets them: the SDL host on SDL's disk audio driver, which
// writes every sample it is handed to a file and asks for buffers on its own clock, not quite the
// real one. A program on the emulated PC plays the pickup and the train tones through the
// run-time's tone and delay, one each frame of two retraces as the game's frame loop does, so
// their edges fall everywhere in the card's 256-sample buffers; the file must hold each tone at
// its emulated length to the sample.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/pc/pc.h"
#include "platform/runtime.h"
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
  {
    SdlHost host;
    ASSERT_TRUE(host.hasAudio());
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
  for (std::size_t i = 0; i < tones.size(); ++i) {
    const bool pickup = i % 2 == 0;
    SCOPED_TRACE(testing::Message() << "tone " << i << (pickup ? ", pickup" : ", train"));
    // 7 ms or 10 ms at 48 kHz, one sample either way.
    EXPECT_NEAR(static_cast<double>(tones[i].length), pickup ? 336 : 480, 1);
    // 800 Hz for 7 ms is 5.6 periods, 700 Hz for 10 ms 7: two edges a period, the first rise
    // being the tone's start.
    EXPECT_NEAR(tones[i].edges, pickup ? 11 : 13, 1);
  }
}

}  // namespace
}  // namespace hux
