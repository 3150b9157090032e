// The run-time services on top of the machine.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/headless/headless_host.h"
#include "platform/pc/pc.h"
#include "platform/runtime.h"
#include "tests/support/scratch_dir.h"

namespace hux {
namespace {

// Drives the run-time services with scripted input and checks what comes back. Most tests build a
// headless host, then a Pc on it, then a Runtime on that Pc; keys are scripted on the host with
// emulated times, and results are read through the Runtime, the Pc or the host's lines. The file
// tests share a fixture whose scratch directory stands behind the machine's file system. Where a
// service ends the program, the test catches ProgramExit and then looks at what the host was told.
TEST(Runtime, ReadKeyGivesTheCharacterOrZeroAndThenTheScanCode) {
  HeadlessHost host;
  host.press(10 * kNsPerMs, keys::letter('y'));
  host.press(20 * kNsPerMs, keys::end);
  host.press(30 * kNsPerMs, keys::leftAlt);
  host.press(40 * kNsPerMs, keys::letter('d'));
  Pc pc(host);
  Runtime rt(pc);
  EXPECT_EQ(rt.readKey(), 'y');
  EXPECT_EQ(rt.readKey(), 0);
  EXPECT_TRUE(rt.keyWaiting());  // the scan code of End is still to come
  // 0x4F is also the character code of 'O', so only the zero read just before tells a caller that
  // this is a scan code.
  EXPECT_EQ(rt.readKey(), 0x4F);
  EXPECT_EQ(rt.readKey(), 0);
  EXPECT_EQ(rt.readKey(), 0x20);  // Alt+D reads like a space
}

TEST(Runtime, KeyWaitingNeverWaitsNorConsumes) {
  HeadlessHost host;
  Pc pc(host);
  Runtime rt(pc);
  EmuTime before = pc.now();
  EXPECT_FALSE(rt.keyWaiting());
  // The poll may cost a little emulated time, so it is held under a millisecond rather than to
  // none at all.
  EXPECT_LT(pc.now() - before, kNsPerMs);
  host.press(pc.now() + kNsPerMs, keys::space);
  pc.advanceBy(2 * kNsPerMs);
  EXPECT_TRUE(rt.keyWaiting());
  EXPECT_TRUE(rt.keyWaiting());
  EXPECT_EQ(pc.keyboard().bufferedKeys(), 1u);
}

TEST(Runtime, TheSameTimeOfDayGivesTheSameDraws) {
  auto draws = [](TimeOfDay t, EmuTime wait) {
    HeadlessHost host;
    Pc pc(host, {.startTime = t});
    Runtime rt(pc);
    pc.advanceBy(wait);
    rt.seedFromTimeOfDay();
    std::vector<std::int32_t> v;
    for (int i = 0; i < 5; ++i) v.push_back(rt.random(1000));
    return v;
  };
  auto a = draws({10, 0, 0, 0}, 0);
  EXPECT_EQ(a, draws({10, 0, 0, 0}, 30 * kNsPerMs));  // still the same hundredth's reading
  // The reading moves in steps coarser than a hundredth: 30 ms later the draws are the same, 60 ms
  // later they differ.
  EXPECT_NE(a, draws({10, 0, 0, 0}, 60 * kNsPerMs));
  for (std::int32_t v : a) {
    EXPECT_GE(v, 0);
    EXPECT_LT(v, 1000);
  }
}

TEST(Runtime, GivenDrawsReplaceTheGeneratorAndTheLastOneRepeats) {
  HeadlessHost host;
  Pc pc(host);
  Runtime rt(pc);
  rt.setRandomDraws({995, 3, 1007});
  // Seeding after the draws are given must not bring the generator back.
  rt.seedFromTimeOfDay();
  EXPECT_EQ(rt.random(1000), 995);
  EXPECT_EQ(rt.random(1000), 3);
  // A given draw is still brought into range: 1007 becomes 7 for a limit of 1000.
  EXPECT_EQ(rt.random(1000), 7);
  EXPECT_EQ(rt.random(1000), 7);
}

TEST(Runtime, RoundsHalfToEven) {
  // Only exact halves go to the even neighbour, so 2.5 gives 2 but 3.5 gives 4, and -1.5 gives -2;
  // 1.75 simply goes to the nearest.
  struct Case {
    double x;
    std::int32_t r;
  } cases[] = {{1.25, 1}, {1.5, 2}, {1.75, 2}, {2.5, 2},   {3.5, 4},    {7.5, 8},
               {8.0, 8},  {0.5, 0}, {-0.5, 0}, {-1.5, -2}, {-1.25, -1}, {0.0, 0}};
  for (const Case& c : cases) EXPECT_EQ(Runtime::roundHalfEven(c.x), c.r) << c.x;
}

class RuntimeFiles : public ::testing::Test {
 protected:
  void write(const std::string& name, const std::string& bytes) {
    // The temporary stream closes at the end of the statement, so the bytes are on disk before a
    // test opens the file.
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
  }
  test::ScratchDir scratch_;
  // Initialised from scratch_, so it must stay declared after it.
  const std::filesystem::path dir_ = scratch_.path();
};

TEST_F(RuntimeFiles, NamesAreOpenedByTheirFirst79Characters) {
  std::string name(100, 'a');
  write(name.substr(0, 79), "79");
  HeadlessHost host;
  Pc pc(host, {.fileSystem = std::make_shared<PosixFileSystem>(dir_.string())});
  Runtime rt(pc);
  auto f = rt.open(PString(name));
  ASSERT_TRUE(f);
  // Zeroed and longer than the two bytes read, so the text is still terminated when it is made a
  // string.
  char buf[4] = {};
  EXPECT_EQ(rt.read(*f, buf, 4), 2u);
  EXPECT_EQ(std::string(buf), "79");
  rt.close(*f);
}

TEST_F(RuntimeFiles, SizePositionAndSeek) {
  write("RW0.KYN", "0123456789");
  HeadlessHost host;
  Pc pc(host, {.fileSystem = std::make_shared<PosixFileSystem>(dir_.string())});
  Runtime rt(pc);
  auto f = rt.open("rw0.kyn");  // as on DOS, the case of a name does not matter
  ASSERT_TRUE(f);
  EXPECT_EQ(rt.fileSize(*f), 10);
  EXPECT_TRUE(rt.seek(*f, 7));
  EXPECT_EQ(rt.filePosition(*f), 7);
  char buf[8] = {};
  // From position 7 of 10 only three bytes are left, and a read past the end returns that short
  // count.
  EXPECT_EQ(rt.read(*f, buf, 8), 3u);
  EXPECT_FALSE(rt.seek(*f, -1));
  rt.close(*f);
  EXPECT_FALSE(rt.open("missing.kyn"));
}

TEST(RuntimeHeap, AReserveWithNoRoomEndsTheProgram) {
  HeadlessHost host;
  Pc pc(host, {.heapBytes = 70'000});
  Runtime rt(pc);
  std::uint8_t* a = rt.reserve(64'000);
  ASSERT_NE(a, nullptr);
  try {
    // At most 6,000 of the 70,000 bytes are left after the first block, so this one cannot fit.
    rt.reserve(10'000);
    FAIL();
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.code, Runtime::kHeapOverflowCode);
  }
  ASSERT_EQ(host.lines().size(), 1u);
  EXPECT_TRUE(host.lines()[0].error);
  EXPECT_NE(host.lines()[0].text.find("out of memory"), std::string::npos);
}

TEST(RuntimeHeap, ReleasingABlockTwiceEndsTheProgram) {
  HeadlessHost host;
  Pc pc(host);
  Runtime rt(pc);
  std::uint8_t* a = rt.reserve(100);
  rt.release(a, 100);
  try {
    rt.release(a, 100);
    ADD_FAILURE() << "a second release returned";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.code, Runtime::kInvalidPointerCode);
  }
  ASSERT_EQ(host.lines().size(), 1u);
  EXPECT_EQ(host.lines()[0].text, "Runtime error 204: invalid pointer operation");
}

}  // namespace
}  // namespace hux
