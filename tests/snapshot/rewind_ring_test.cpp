// Rewind's ring gives back every state it kept, newest first, byte for byte, and lets go of
// those older than its span.

#include <gtest/gtest.h>

#include <random>

#include "platform/player/rewind_ring.h"

namespace hux::player {
namespace {

TEST(RewindRing, StepsBackThroughEveryStateKeptWithinItsSpan) {
  // States that change in scattered bytes and runs, grow and shrink, and sometimes stay as
  // they were, as a game's do from frame to frame.
  std::mt19937 random(5);
  std::vector<std::vector<std::uint8_t>> states;
  std::vector<std::uint8_t> s(3000, 7);
  RewindRing ring(100), parted(100);
  for (int i = 0; i < 200; ++i) {
    int kind = static_cast<int>(random() % 4);
    if (kind == 0) s.resize(s.size() + random() % 50, static_cast<std::uint8_t>(i));
    if (kind == 1) s.resize(s.size() - random() % 40);
    for (int k = static_cast<int>(random() % 20); k > 0; --k) {
      std::size_t at = random() % s.size();
      std::size_t n = std::min<std::size_t>(random() % 30 + 1, s.size() - at);
      for (std::size_t j = 0; j < n; ++j) s[at + j] = static_cast<std::uint8_t>(random());
    }
    // Now and then every other word changes: the most runs a state can differ in.
    if (i % 5 == 2) {
      for (std::size_t j = 0; j < s.size(); j += 16) s[j] ^= 0xFF;
    }
    states.push_back(s);
    std::vector<std::uint8_t> pushed = s;
    ring.push(i * 10, pushed);
    // The same state handed over in parts of any length, as a snapshot's fields come.
    parted.beginState();
    for (std::size_t at = 0; at < s.size();) {
      std::size_t n =
          std::min<std::size_t>(random() % 3 == 0 ? random() % 9 : random() % 700, s.size() - at);
      parted.write(s.data() + at, n);
      at += n;
    }
    parted.endState(i * 10);
  }
  // Moments 0 to 1990: the span of 100 keeps the newest and the ten before it.
  ASSERT_EQ(ring.states(), 11u);
  for (int i = 199;; --i) {
    ASSERT_EQ(ring.newestAt(), i * 10);
    ASSERT_TRUE(std::ranges::equal(ring.newest(), states[static_cast<std::size_t>(i)]));
    ASSERT_TRUE(std::ranges::equal(parted.newest(), states[static_cast<std::size_t>(i)]));
    ASSERT_EQ(parted.canStepBack(), ring.canStepBack());
    if (!ring.canStepBack()) {
      EXPECT_EQ(i, 189);
      break;
    }
    ring.stepBack();
    parted.stepBack();
  }
  // Pushed again after stepping back, it goes on from there.
  std::vector<std::uint8_t> again = states[0];
  ring.push(1900, again);
  ASSERT_TRUE(ring.canStepBack());
  ring.stepBack();
  EXPECT_TRUE(std::ranges::equal(ring.newest(), states[189]));
}

}  // namespace
}  // namespace hux::player
