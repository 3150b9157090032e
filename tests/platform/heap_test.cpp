/*
 * Checks a fixed arena that hands out blocks in granules of 8 bytes, first fit, and takes them
 * back by pointer and size. The caller has to give the size it asked for, so each test keeps that
 * size with its block. Total free space and the largest hole are watched together, since they
 * differ once the free space is split. Refused calls are checked to leave the free space as it
 * was.
 */
#include "platform/pc/heap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace hux {
namespace {

TEST(Heap, ARequestOfTheLargestFreeBlockFitsAndOneByteMoreDoesNot) {
  Heap heap(1000);  // rounded down to 125 granules
  EXPECT_EQ(heap.capacity(), 1000u);
  EXPECT_EQ(heap.largestFreeBlock(), 1000u);

  std::uint8_t* a = heap.reserve(100);  // takes 104
  std::uint8_t* b = heap.reserve(200);
  std::uint8_t* c = heap.reserve(300);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(b - a, 104) << "blocks are laid out first-fit in whole granules";
  EXPECT_EQ(heap.totalFree(), 1000u - 104 - 200 - 304);

  // Free the middle one: two holes, 200 in the middle and 392 at the end.
  ASSERT_TRUE(heap.release(b, 200));
  EXPECT_EQ(heap.largestFreeBlock(), 392u);
  EXPECT_EQ(heap.totalFree(), 592u);
  EXPECT_EQ(heap.reserve(393), nullptr);
  EXPECT_EQ(heap.totalFree(), 592u) << "a failed request changes nothing";

  // First fit: a block that fits the middle hole goes there, not at the end.
  std::uint8_t* d = heap.reserve(150);
  // The 150 bytes take 152 of the hole's 200 and leave 48, which is the largest block once the 392
  // at the end are gone too.
  EXPECT_EQ(d, b);
  std::uint8_t* e = heap.reserve(392);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(heap.largestFreeBlock(), 48u);
  EXPECT_TRUE(heap.contains(e, 392));
  EXPECT_FALSE(heap.contains(e, 393));
}

TEST(Heap, ReleaseCoalescesSoTheWholeArenaFitsAgain) {
  Heap heap(4096);
  std::vector<std::uint8_t*> blocks;
  for (int i = 0; i < 8; ++i) blocks.push_back(heap.reserve(512));
  for (std::uint8_t* p : blocks) ASSERT_NE(p, nullptr);
  EXPECT_EQ(heap.reserve(1), nullptr);
  EXPECT_EQ(heap.largestFreeBlock(), 0u);

  // Out of order, so that a hole joins the one before it, the one after it, and both.
  for (int i : {1, 3, 2, 6, 0, 7, 5, 4}) {
    ASSERT_TRUE(heap.release(blocks[static_cast<std::size_t>(i)], 512)) << i;
  }
  EXPECT_EQ(heap.largestFreeBlock(), 4096u);
  EXPECT_EQ(heap.totalFree(), 4096u);
  EXPECT_NE(heap.reserve(4096), nullptr);
}

TEST(Heap, ReleaseRefusesWhatWasNotReservedThatWay) {
  Heap heap(1024);
  std::uint8_t* a = heap.reserve(10);  // 16 bytes of arena
  std::uint8_t* b = heap.reserve(64);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  std::uint32_t freeBefore = heap.totalFree();

  std::uint8_t outside[16];
  // The size is compared as it was requested, 10, and not as the 16 bytes it takes up.
  EXPECT_FALSE(heap.release(a, 16)) << "another size, even in the same granules";
  EXPECT_FALSE(heap.release(a, 9));
  EXPECT_FALSE(heap.release(a + 8, 8)) << "inside a block";
  EXPECT_FALSE(heap.release(outside, 16)) << "a foreign pointer";
  EXPECT_FALSE(heap.release(nullptr, 10));
  EXPECT_FALSE(heap.release(a + 512, 10)) << "free arena";
  EXPECT_EQ(heap.totalFree(), freeBefore);

  EXPECT_TRUE(heap.release(a, 10));
  EXPECT_FALSE(heap.release(a, 10)) << "a double release";
  EXPECT_EQ(heap.totalFree(), freeBefore + 16);
  EXPECT_TRUE(heap.release(b, 64));
  EXPECT_EQ(heap.totalFree(), 1024u);
}

TEST(Heap, AnEmptyRequestOwnsNothing) {
  Heap heap(64);
  std::uint8_t* full = heap.reserve(64);
  ASSERT_NE(full, nullptr);
  std::uint8_t* none = heap.reserve(0);
  ASSERT_NE(none, nullptr) << "even a full heap has room for nothing";
  EXPECT_FALSE(heap.contains(none, 1));
  EXPECT_TRUE(heap.release(none, 0));
  // The size tells the two blocks apart: the full block cannot be given back as an empty one.
  EXPECT_FALSE(heap.release(full, 0));
  EXPECT_TRUE(heap.release(full, 64));
}

TEST(Heap, CapacityIsWholeGranulesAndOversizedRequestsFail) {
  Heap heap(1003);
  EXPECT_EQ(heap.capacity(), 1000u);
  // Rounding this size up to whole granules in 32 bits would wrap to 0 and look like an empty
  // request, which succeeds.
  EXPECT_EQ(heap.reserve(0xFFFFFFFFu), nullptr);
  EXPECT_EQ(heap.reserve(1001), nullptr);
  // Less than one granule leaves no arena at all, so even one byte is refused.
  Heap none(7);
  EXPECT_EQ(none.capacity(), 0u);
  EXPECT_EQ(none.largestFreeBlock(), 0u);
  EXPECT_EQ(none.reserve(1), nullptr);
  EXPECT_EQ(Heap().capacity(), Heap::kDefaultCapacity);
}

}  // namespace
}  // namespace hux
