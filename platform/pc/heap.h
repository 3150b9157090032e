#pragma once
// The program's heap: a fixed arena like the memory a real-mode DOS program has above its code,
// handed out first-fit in 8-byte granules, as the Pascal heap does.

#include <cstdint>
#include <vector>

namespace hux {

class Heap {
 public:
  static constexpr std::uint32_t kGranule = 8;
  // A few hundred KiB: what a DOS program of this size had left of conventional memory with
  // drivers loaded. The game itself needs 128,000 bytes for its screens and a little more.
  static constexpr std::uint32_t kDefaultCapacity = 384 * 1024;

  // An arena of `capacity` bytes (rounded down to the granule).
  explicit Heap(std::uint32_t capacity = kDefaultCapacity);

  std::uint32_t capacity() const { return static_cast<std::uint32_t>(arena_.size()); }
  // The size of the largest free block, in bytes; a request of that size succeeds.
  std::uint32_t largestFreeBlock() const;
  // All free bytes together.
  std::uint32_t totalFree() const;

  // A block of `size` bytes, or nullptr when no free block is large enough. A request of 0 bytes
  // gets a valid pointer that owns no memory.
  std::uint8_t* reserve(std::uint32_t size);
  // Gives back a block with the size it was reserved with. False, and nothing changes, when the
  // block and size are not one that is reserved (a double release, a foreign pointer, another
  // size).
  bool release(void* block, std::uint32_t size);

  // Whether [p, p + size) lies inside the arena.
  bool contains(const void* p, std::uint32_t size) const;

 private:
  struct Span {
    std::uint32_t offset, length;
  };
  static std::uint32_t granules(std::uint32_t size);

  std::vector<std::uint8_t> arena_;
  std::vector<Span> free_;  // sorted by offset, never adjacent
  std::vector<Span> used_;  // sorted by offset
};

}  // namespace hux
