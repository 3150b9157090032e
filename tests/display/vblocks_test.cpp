// The VBlock table, the drawing target, the two copies, the checked reservation and the fatal
// exit.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "display/display.h"
#include "tests/display/display_fixture.h"

namespace hux {
namespace {

using test::exitCodeOf;
using test::GuardedTarget;
using test::Machine;

// Checks how numbered off-screen blocks are handed out, copied to and from the drawing target, and
// refused when a request cannot be met. A test calls initVBlocks first, then allocVBlock, which
// stores the new number in its argument; the copies and selectTarget then take that number.
// Refusals end in fatalError, seen here as exit code 1 and a line on the host. The display works
// on the machine's runtime, so the machine must stay declared before it. Tests that need another
// heap size or several program ends build their own machines.
struct VBlocks : ::testing::Test {
  Machine m;
  Display display{m.runtime};

  // Runs `f`, which must end the program through fatalError with `line`.
  void expectFatal(const std::function<void()>& f, const std::string& line) {
    // Text mode is 0x03 as well, so without entering graphics mode first the last check could pass
    // with nothing restored.
    ASSERT_TRUE(display.enterGraphicsMode());
    EXPECT_EQ(exitCodeOf(f), 1) << line;
    EXPECT_EQ(m.lastLine(), line);
    EXPECT_TRUE(m.host.lines().back().error);  // to standard error
    EXPECT_EQ(m.pc.videoMode(), 0x03);
  }
};

TEST_F(VBlocks, TheScreenIsTheTargetFromTheStart) {
  std::uint8_t* screen = m.pc.segment(Pc::kVgaSegment);
  EXPECT_EQ(display.targetBuffer, screen);
  EXPECT_EQ(display.targetWidth, 320);
  EXPECT_EQ(display.targetHeight, 200);

  // Moves the target off the screen, so that the checks below pass only if initVBlocks itself
  // selects the screen again.
  GuardedTarget elsewhere(4, 4, 0);
  elsewhere.select(display);
  display.initVBlocks();
  const VBlock& entry = display.vblock(Display::screenBlock);
  EXPECT_FALSE(entry.isFree);
  EXPECT_EQ(entry.buffer, screen);
  EXPECT_EQ(entry.width, 320);
  EXPECT_EQ(entry.height, 200);
  EXPECT_EQ(display.targetBuffer, screen);
  EXPECT_EQ(display.targetWidth, 320);
  EXPECT_EQ(display.targetHeight, 200);
  for (std::uint8_t n = 2; n <= 20; ++n) EXPECT_TRUE(display.vblock(n).isFree) << int{n};
}

// Number 1 is the screen's, which leaves 19 blocks to hand out. The failed twentieth request must
// leave the caller's number untouched.
TEST_F(VBlocks, NumbersAreHandedOutFrom2To20AndThenTheyRunOut) {
  display.initVBlocks();
  for (int expected = 2; expected <= 20; ++expected) {
    std::uint8_t number = 0;
    display.allocVBlock(number, 3, 2);
    EXPECT_EQ(number, expected);
    EXPECT_EQ(display.vblock(number).width, 3);
    EXPECT_EQ(display.vblock(number).height, 2);
  }
  std::uint8_t number = 0;
  expectFatal([&] { display.allocVBlock(number, 3, 2); }, "Not enough VBlocks");
  EXPECT_EQ(number, 0);
}

TEST(ReserveMemory, EndsWithTheShortfallWhenTheLargestBlockIsTooSmall) {
  struct Case {
    std::uint32_t heapBytes;
    std::uint16_t width, height;
    std::string line;  // empty: the block is reserved
  };
  // The shortfall is width x height less the largest free block: 320 x 200 = 64,000, so a heap of
  // 60,000 is 4,000 short and one of 63,992 is 8 short. An exact fit succeeds.
  const std::vector<Case> cases = {
      {64'000, 320, 200, ""},
      {60'000, 320, 200, "Not enough memory :4000 Byte"},
      {63'992, 320, 200, "Not enough memory :8 Byte"},
      {64'000, 287, 223, "Not enough memory :1 Byte"},  // 64,001 bytes
  };
  for (const Case& c : cases) {
    Machine m(test::withHeap(c.heapBytes));
    Display display(m.runtime);
    // The expected shortfalls hold only if the whole heap is one free block at this point.
    ASSERT_EQ(m.runtime.largestFreeBlock(), static_cast<std::int32_t>(c.heapBytes));
    display.initVBlocks();
    std::uint8_t number = 0;
    std::optional<int> code = exitCodeOf([&] { display.allocVBlock(number, c.width, c.height); });
    if (c.line.empty()) {
      EXPECT_EQ(code, std::nullopt);
      EXPECT_EQ(number, 2);
      EXPECT_EQ(m.runtime.largestFreeBlock(), 0);
    } else {
      EXPECT_EQ(code, 1) << c.line;
      EXPECT_EQ(m.lastLine(), c.line);
      // A refused request must take nothing from the heap.
      EXPECT_EQ(m.runtime.largestFreeBlock(), static_cast<std::int32_t>(c.heapBytes));
    }
  }
}

TEST_F(VBlocks, CopiesMoveWholeBlocksBetweenTargetAndBlock) {
  display.initVBlocks();
  std::uint8_t background = 0;
  display.allocVBlock(background, 320, 200);
  std::uint8_t* screen = m.pc.segment(Pc::kVgaSegment);
  // Rows are 320 bytes and the pattern repeats every 256, so neighbouring rows differ and a copy
  // shifted by one row would show.
  for (std::size_t i = 0; i < Pc::kFrameBytes; ++i) screen[i] = static_cast<std::uint8_t>(i * 7);
  std::vector<std::uint8_t> picture(screen, screen + Pc::kFrameBytes);

  display.targetToBlock(background);
  EXPECT_EQ(std::memcmp(display.vblock(background).buffer, picture.data(), picture.size()), 0);

  // Cleared so that the picture can only come back from the block.
  std::memset(screen, 0, Pc::kFrameBytes);
  display.blockToTarget(background);
  EXPECT_EQ(std::memcmp(screen, picture.data(), picture.size()), 0);

  display.selectTarget(background);
  EXPECT_EQ(display.targetBuffer, display.vblock(background).buffer);
  display.selectTarget(Display::screenBlock);
  EXPECT_EQ(display.targetBuffer, screen);
}

TEST_F(VBlocks, ASmallerBlockGoesToTheTargetsTopLeftRowByRow) {
  display.initVBlocks();
  std::uint8_t number = 0;
  display.allocVBlock(number, 3, 2);
  // Six octal escapes, one byte a pixel: row 0 is 1 2 3, row 1 is 4 5 6. The block's rows are 3
  // bytes apart, the target's 5.
  std::memcpy(display.vblock(number).buffer, "\1\2\3\4\5\6", 6);
  GuardedTarget target(5, 4, 9);
  target.select(display);
  display.blockToTarget(number);
  EXPECT_EQ(target.pixels(), (std::vector<std::uint8_t>{1, 2, 3, 9, 9,  //
                                                        4, 5, 6, 9, 9,  //
                                                        9, 9, 9, 9, 9,  //
                                                        9, 9, 9, 9, 9}));
  EXPECT_TRUE(target.guardsIntact());
}

// Each block exceeds the 4 x 4 target in one direction, yet with an area of 0 it must be passed
// over, not refused as too big.
TEST_F(VBlocks, ABlockWithNoPixelsCopiesNothing) {
  display.initVBlocks();
  std::uint8_t wide = 0, tall = 0;
  display.allocVBlock(wide, 400, 0);
  display.allocVBlock(tall, 0, 300);
  GuardedTarget target(4, 4, 9);
  target.select(display);
  for (std::uint8_t number : {wide, tall}) {
    display.blockToTarget(number);
    display.targetToBlock(number);
  }
  EXPECT_EQ(target.pixels(), std::vector<std::uint8_t>(16, 9));
  EXPECT_TRUE(target.guardsIntact());
}

TEST_F(VBlocks, ABlockThatDoesNotFitTheTargetEndsTheProgram) {
  display.initVBlocks();
  std::uint8_t number = 0;
  display.allocVBlock(number, 320, 200);
  // One row short of the block's 200.
  GuardedTarget target(320, 199, 9);
  target.select(display);
  expectFatal([&] { display.blockToTarget(number); }, "VBlock 2 does not fit the target");
  EXPECT_TRUE(target.guardsIntact());
}

TEST_F(VBlocks, APlacedBlockMustFitAtItsPlace) {
  display.initVBlocks();
  std::uint8_t number = 0;
  display.allocVBlock(number, 2, 2);
  // Columns 3 and 4 are needed, but a target 4 wide ends at column 3. At x = 0 the same block
  // would fit.
  display.vblock(number).x = 3;
  GuardedTarget target(4, 4, 9);
  target.select(display);
  expectFatal([&] { display.targetToBlock(number); }, "VBlock 2 does not fit the target");
  EXPECT_TRUE(target.guardsIntact());
}

TEST_F(VBlocks, ANumberThatNamesNoEntryInUseEndsTheProgram) {
  struct Case {
    std::uint8_t number;
    bool initialised;
  };
  // 0, 21 and 255 lie outside the table, 5 is a free entry, and 1 is not in use until initVBlocks
  // has run.
  const std::vector<Case> cases = {{0, true}, {21, true}, {255, true}, {5, true}, {1, false}};
  using Operation = void (Display::*)(std::uint8_t);
  for (const Case& c : cases) {
    for (Operation op :
         {&Display::selectTarget, &Display::blockToTarget, &Display::targetToBlock}) {
      // A new machine for every call, since each one ends its program.
      Machine machine;
      Display d(machine.runtime);
      if (c.initialised) d.initVBlocks();
      ASSERT_TRUE(d.enterGraphicsMode());
      EXPECT_EQ(exitCodeOf([&] { (d.*op)(c.number); }), 1);
      EXPECT_EQ(machine.lastLine(), "VBlock " + std::to_string(c.number) + " is not in use");
    }
  }
}

TEST_F(VBlocks, ABlockOfMoreThan65535BytesEndsTheProgram) {
  display.initVBlocks();
  std::uint8_t number = 0;
  // 256 x 256 is 65,536, one byte over the limit; cut to 16 bits the product would be 0.
  expectFatal([&] { display.allocVBlock(number, 256, 256); }, "VBlock too large: 256 x 256");
}

TEST_F(VBlocks, FatalErrorRestoresTheTextScreenWritesOneLineAndExitsWith1) {
  expectFatal([&] { display.fatalError("Something broke"); }, "Something broke");
  EXPECT_EQ(m.host.lines().size(), 1u);
  EXPECT_EQ(m.pc.textScanLinesSetting(), 2);
}

}  // namespace
}  // namespace hux
