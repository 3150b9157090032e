// Sprite-set files: the loader, its fatal ends, the release, and the clipped transparent blit.

#include "images/sprites.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/display/display_fixture.h"
#include "tests/images/image_files.h"

namespace hux {
namespace {

using test::Bytes;
using test::concat;
using test::exitCodeOf;
using test::frameBytes;
using test::GuardedTarget;
using test::Machine;
using test::record;

// The set is shared by all loads of one test, so a test that loads again must first free what the
// set holds.
struct SpriteFiles : ::testing::Test {
  Machine m;
  Display display{m.runtime};
  Sprites sprites{m.runtime, display};
  SpriteSet set;

  // Loads `name`; the exit code when the load ended the program.
  std::optional<int> load(const std::string& name) {
    // An empty result means the load returned normally. A fatal end comes back as its exit code,
    // so a test can go on and look at what was printed.
    return exitCodeOf([&] { sprites.loadSpriteSet(set, PString(name)); });
  }
  Bytes frame(std::size_t i) const {
    // Frames are numbered from 1 while the arrays start at 0, hence the shift. The size is the
    // whole frame with its 4-byte header, so the result compares directly with what frameBytes
    // builds.
    return Bytes(set.frames[i - 1], set.frames[i - 1] + set.sizes[i - 1]);
  }
};

TEST_F(SpriteFiles, RecordsLoadIntoFramesOneToCount) {
  const Bytes a = frameBytes(2, 1, {7, 8});
  const Bytes b = frameBytes(1, 3, {1, 0, 2});
  struct Case {
    Bytes file;
    std::vector<Bytes> frames;
  };
  std::vector<Case> cases = {
      {{}, {}},
      {{0x05}, {}},  // a stray byte and no record
      {record(a), {a}},
      {concat({record(a), record(b)}), {a, b}},
      {concat({record(a), record(b), {0x09}}), {a, b}},  // a stray byte after the last frame
      {record({}), {Bytes{}}},                           // a record of size 0
  };
  Case seventeen;
  for (int i = 0; i < 17; ++i) {
    Bytes f = frameBytes(1, 1, {static_cast<std::uint8_t>(i + 1)});
    seventeen.file = concat({seventeen.file, record(f)});
    // A set takes 16 frames, so only the first 16 records are expected back although the file
    // holds 17.
    if (i < 16) seventeen.frames.push_back(f);
  }
  // The 17th record is never read: it may even be cut short.
  seventeen.file.pop_back();
  cases.push_back(seventeen);

  for (const Case& c : cases) {
    m.write("set.hux", c.file);
    ASSERT_EQ(load("set.hux"), std::nullopt);
    ASSERT_EQ(set.count, c.frames.size());
    for (std::size_t i = 1; i <= set.count; ++i) EXPECT_EQ(frame(i), c.frames[i - 1]);
    // The next case loads into the same set and overwrites its pointers, so the blocks have to be
    // given back here.
    sprites.freeSpriteSet(set);
  }
  EXPECT_EQ(m.pc.files().openCount(), 0);
}

TEST_F(SpriteFiles, FreeingGivesEveryBlockBackAndKeepsTheCount) {
  std::int32_t free = m.runtime.largestFreeBlock();
  m.write("set.hux",
          concat({record(frameBytes(4, 4, Bytes(16, 1))), record(frameBytes(1, 1, {2}))}));
  ASSERT_EQ(load("set.hux"), std::nullopt);
  // This makes sure the load really took heap memory; without it the equality after the release
  // could hold for a loader that reserved nothing.
  EXPECT_LT(m.runtime.largestFreeBlock(), free);
  sprites.freeSpriteSet(set);
  EXPECT_EQ(m.runtime.largestFreeBlock(), free);
  // The count outlives the blocks, so a count above 0 does not show that a set is still loaded.
  EXPECT_EQ(set.count, 2);
  SpriteSet empty;
  // Releasing a set that was never loaded must leave the heap as it was.
  sprites.freeSpriteSet(empty);
  EXPECT_EQ(m.runtime.largestFreeBlock(), free);
}

TEST_F(SpriteFiles, FailuresEndTheProgramWithTheirLine) {
  const std::string longName = std::string(79, 'a') + std::string(21, 'b');
  struct Case {
    std::string name;
    Bytes file;  // written under `name` unless empty
    std::string line;
  };
  const Bytes cutFrame = [] {
    Bytes r = record(frameBytes(3, 3, Bytes(9, 4)));
    // The record announces 13 bytes, a header of 4 and 9 pixels, but now only 12 follow.
    r.pop_back();
    return r;
  }();
  const std::vector<Case> cases = {
      {"missing.hux", {}, "File not found missing.hux"},
      {longName, {}, "File not found " + longName.substr(0, 79)},
      {"short.hux", concat({record(frameBytes(1, 1, {1})), cutFrame}),
       "Reading error in short.hux"},
      {"sizeonly.hux", {0x10, 0x00}, "Reading error in sizeonly.hux"},
  };
  for (const Case& c : cases) {
    // Each failure ends the program on its machine, so every case gets a new one.
    Machine machine;
    Display d(machine.runtime);
    Sprites s(machine.runtime, d);
    if (!c.file.empty()) machine.write(c.name, c.file);
    // Graphics mode is entered first so that the mode check below means something: the fatal end
    // must have gone back to text mode 0x03, where its line can be read.
    ASSERT_TRUE(d.enterGraphicsMode());
    SpriteSet loaded;
    EXPECT_EQ(exitCodeOf([&] { s.loadSpriteSet(loaded, PString(c.name)); }), 1) << c.line;
    EXPECT_EQ(machine.lastLine(), c.line);
    EXPECT_EQ(machine.pc.videoMode(), 0x03);
  }
}

TEST_F(SpriteFiles, ALongNameIsOpenedByItsFirst79Characters) {
  const std::string name = std::string(79, 'n');
  m.write(name, record(frameBytes(1, 1, {5})));
  // The name asked for has 100 characters and the file's name is just the first 79 of them, so the
  // load succeeds only if the rest is cut off.
  ASSERT_EQ(load(name + std::string(21, 'x')), std::nullopt);
  EXPECT_EQ(set.count, 1);
}

TEST_F(SpriteFiles, AFrameWithoutRoomEndsWithTheMemoryLine) {
  Machine machine(test::withHeap(1024));
  Display d(machine.runtime);
  Sprites s(machine.runtime, d);
  machine.write("big.hux", record(frameBytes(40, 40, Bytes(1600, 3))));
  SpriteSet loaded;
  EXPECT_EQ(exitCodeOf([&] { s.loadSpriteSet(loaded, "big.hux"); }), 1);
  // The frame needs 4 + 40 * 40 = 1604 bytes and the heap has 1024. The line reports the
  // difference, 580, and not the size asked for.
  EXPECT_EQ(machine.lastLine(), "Not enough memory :" + std::to_string(1604 - 1024) + " Byte");
}

// A frame held in a block of exactly its own bytes, as a test builds it.
struct HeldFrame {
  // The set points into this vector, so the vector must not be resized, and a copied HeldFrame
  // would still point into the original's bytes. The memory is not from the runtime's heap, so
  // such a set must not go to freeSpriteSet.
  Bytes block;
  SpriteSet set;
  explicit HeldFrame(Bytes bytes) : block(std::move(bytes)) {
    set.count = 1;
    set.frames[0] = block.data();
    set.sizes[0] = static_cast<std::uint16_t>(block.size());
  }
};

// Frame pixels numbered 1, 2, 3, ... with every fifth one transparent.
Bytes numberedPixels(int w, int h) {
  Bytes pixels;
  // The modulus keeps the numbers within a byte and away from 0, so a 0 is found only at indexes
  // 4, 9, 14 and so on. Neighbouring pixels differ, which exposes a shift by one column.
  for (int i = 0; i < w * h; ++i)
    pixels.push_back(i % 5 == 4 ? 0 : static_cast<std::uint8_t>(1 + i % 200));
  return pixels;
}

TEST_F(SpriteFiles, TheBlitClipsAtEveryEdgeAndLeavesColour0Transparent) {
  constexpr int kW = 16, kH = 12;
  constexpr std::uint8_t kBackground = 0xB0;
  struct Size {
    int w, h;
  };
  struct Position {
    int x, y;
  };
  // The third size is larger than the target both ways and can be clipped on all four sides at
  // once; the last is taller than the target but narrow.
  const std::vector<Size> sizes = {{10, 6}, {1, 1}, {kW + 10, kH + 10}, {3, 20}};
  // Many positions come in pairs around a limit. For the 10 x 6 frame, x = -9 leaves one column
  // visible and -10 none, and y = -5 leaves one row and -6 none. At 32767 adding the width would
  // overflow 16 bits, so a clip computed in that size would go wrong.
  const std::vector<Position> positions = {
      {0, 0},       {3, 4},       {kW - 1, 2},  {kW, 2},    {-9, 2},    {-10, 2},
      {2, kH - 1},  {2, kH},      {2, -5},      {2, -6},    {-5, -5},   {kW - 2, kH - 2},
      {-3, kH - 3}, {kW - 4, -2}, {-300, -300}, {32767, 0}, {0, 32767}, {-32768, -32768},
      {-6, 0},      {0, -20},     {kW - 10, 0}, {0, kH - 6}};
  for (Size size : sizes) {
    const Bytes pixels = numberedPixels(size.w, size.h);
    HeldFrame held(
        frameBytes(static_cast<std::uint16_t>(size.w), static_cast<std::uint16_t>(size.h), pixels));
    for (Position p : positions) {
      GuardedTarget target(kW, kH, kBackground);
      target.select(display);
      sprites.drawSprite(held.set, 1, static_cast<std::int16_t>(p.x),
                         static_cast<std::int16_t>(p.y));
      for (int ty = 0; ty < kH; ++ty) {
        for (int tx = 0; tx < kW; ++tx) {
          // The expected picture is worked out the other way round, from target pixel back to
          // frame pixel, and in int, so the extreme positions cannot wrap here.
          int fx = tx - p.x, fy = ty - p.y;
          std::uint8_t expected = kBackground;
          if (fx >= 0 && fx < size.w && fy >= 0 && fy < size.h) {
            std::uint8_t v = pixels[static_cast<std::size_t>(fy * size.w + fx)];
            if (v != 0) expected = v;
          }
          ASSERT_EQ(target.at(tx, ty), expected)
              << size.w << "x" << size.h << " at (" << p.x << ", " << p.y << "), pixel (" << tx
              << ", " << ty << ")";
        }
      }
      EXPECT_TRUE(target.guardsIntact());
    }
  }
}

TEST_F(SpriteFiles, RowsOfEveryWidthBlendAlike) {
  // Wide rows go in blocks, the last ending at the row's end; the bytes around stay.
  constexpr int kW = 48, kH = 4;
  constexpr std::uint8_t kBackground = 0xB0;
  // At x = 3 even the widest row ends at column 43 of 48, so nothing is clipped and only the row
  // width varies. Running through all widths covers rows shorter than a block, exact multiples and
  // every remainder.
  for (int w = 1; w <= 40; ++w) {
    const Bytes pixels = numberedPixels(w, 2);
    HeldFrame held(frameBytes(static_cast<std::uint16_t>(w), 2, pixels));
    GuardedTarget target(kW, kH, kBackground);
    target.select(display);
    sprites.drawSprite(held.set, 1, 3, 1);
    for (int ty = 0; ty < kH; ++ty) {
      for (int tx = 0; tx < kW; ++tx) {
        int fx = tx - 3, fy = ty - 1;
        std::uint8_t expected = kBackground;
        if (fx >= 0 && fx < w && fy >= 0 && fy < 2 && pixels[fy * w + fx] != 0) {
          expected = pixels[fy * w + fx];
        }
        ASSERT_EQ(target.at(tx, ty), expected)
            << "width " << w << ", pixel (" << tx << ", " << ty << ")";
      }
    }
    EXPECT_TRUE(target.guardsIntact());
  }
}

TEST_F(SpriteFiles, FramesWithoutTheirPixelsOrNumbersOutsideTheSetDrawNothing) {
  struct Case {
    const char* what;
    Bytes block;
    int frameNumber;
  };
  // Its pixels are 1 to 4 and the target is filled with 9, so any pixel drawn from it by mistake
  // is visible.
  const Bytes good = frameBytes(2, 2, {1, 2, 3, 4});
  Bytes cut = good;
  cut.pop_back();
  // The frame's own header cannot be relied on for its size: 255 x 255 asks for 65,029 bytes in a
  // block of 4. The short blocks end inside the header, after half the width or half the height.
  const std::vector<Case> cases = {
      {"an empty block", {}, 1},
      {"a block of 1 byte", {2}, 1},
      {"a block of 3 bytes", {2, 0, 2}, 1},
      {"a block one pixel short", cut, 1},
      {"just the header of a 255 x 255 frame", frameBytes(255, 255, {}), 1},
      {"width 0", frameBytes(0, 3, {1, 2, 3}), 1},
      {"height 0", frameBytes(3, 0, {1, 2, 3}), 1},
      {"frame 0", good, 0},
      {"frame 2 of 1", good, 2},
      {"frame -1", good, -1},
  };
  for (const Case& c : cases) {
    HeldFrame held(c.block);
    GuardedTarget target(4, 4, 9);
    target.select(display);
    sprites.drawSprite(held.set, c.frameNumber, 0, 0);
    EXPECT_EQ(target.pixels(), Bytes(16, 9)) << c.what;
    EXPECT_TRUE(target.guardsIntact()) << c.what;
  }
}

TEST_F(SpriteFiles, ExtraBytesAfterThePixelsAreIgnored) {
  // The block has 9 bytes where the header accounts for 6. The target is one column wider and one
  // row higher than the frame, so a stray 3, 4 or 5 would have somewhere to land.
  HeldFrame held(concat({frameBytes(2, 1, {1, 2}), {3, 4, 5}}));
  GuardedTarget target(3, 2, 9);
  target.select(display);
  sprites.drawSprite(held.set, 1, 0, 0);
  EXPECT_EQ(target.pixels(), (Bytes{1, 2, 9, 9, 9, 9}));
}

TEST_F(SpriteFiles, EveryPrefixOfAFileLoadsOrEndsCleanly) {
  const std::vector<Bytes> frames = {frameBytes(3, 2, {1, 2, 0, 4, 5, 6}), frameBytes(1, 1, {7}),
                                     frameBytes(4, 3, numberedPixels(4, 3))};
  Bytes file;
  std::vector<std::size_t> recordEnds;
  for (const Bytes& f : frames) {
    file = concat({file, record(f)});
    // The records end at 12, 19 and 37 bytes; the loop below compares each prefix length with
    // these.
    recordEnds.push_back(file.size());
  }
  for (std::size_t length = 0; length <= file.size(); ++length) {
    Machine machine;
    Display d(machine.runtime);
    Sprites s(machine.runtime, d);
    machine.write("set.hux",
                  Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(length)));
    std::size_t whole = 0;
    std::size_t lastEnd = 0;
    for (std::size_t end : recordEnds) {
      if (end <= length) {
        ++whole;
        lastEnd = end;
      }
    }
    // Past the last whole record: nothing, one stray byte, or a size with too few bytes after it.
    bool cutInsideAFrame = length - lastEnd >= 2;

    SpriteSet loaded;
    std::optional<int> code = exitCodeOf([&] { s.loadSpriteSet(loaded, "set.hux"); });
    if (cutInsideAFrame) {
      EXPECT_EQ(code, 1) << length;
      EXPECT_EQ(machine.lastLine(), "Reading error in set.hux") << length;
      // The load ended the program part-way, so the set is neither drawn nor freed.
      continue;
    }
    ASSERT_EQ(code, std::nullopt) << length;
    ASSERT_EQ(loaded.count, whole) << length;
    // The range goes one number past each end of the set, so 0 and count + 1 are tried as well,
    // even when no frame was loaded.
    for (int n = 0; n <= loaded.count + 1; ++n) {
      GuardedTarget target(5, 4, 0xB0);
      target.select(d);
      // At x = -1 the first column is clipped, so the blit must start inside each row of a loaded
      // frame.
      s.drawSprite(loaded, n, -1, 1);
      EXPECT_TRUE(target.guardsIntact()) << length;
    }
    s.freeSpriteSet(loaded);
  }
}

}  // namespace
}  // namespace hux
