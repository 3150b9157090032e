#pragma once
// The program's heap: a fixed arena like the memory a real-mode DOS program has above its code,
// handed out first-fit in 8-byte granules, as the Pascal heap does.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace hux {

// Everything the heap holds, as plain data: its size, the bytes up to the highest one ever
// handed out (all above it are still 0), and its free and reserved spans.
struct HeapSpan {
  std::uint32_t offset = 0, length = 0;
  bool operator==(const HeapSpan&) const = default;
};
struct HeapState {
  std::uint32_t capacity = 0;
  std::vector<std::uint8_t> bytes;
  std::vector<HeapSpan> freeSpans;  // sorted by offset, never adjacent
  std::vector<HeapSpan> usedSpans;  // sorted by offset; length as asked for
  bool operator==(const HeapState&) const = default;
};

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
  // The block every request for 0 bytes gets.
  static std::uint8_t* zeroSizeBlock();
  // The arena's first byte: a block's offset is its distance from here.
  std::uint8_t* base() { return arena_.data(); }
  const std::uint8_t* base() const { return arena_.data(); }

  // The heap as plain data, into `state` (whose buffers are reused).
  void save(HeapState& state) const;
  // The same with `state.bytes` left empty: they are bytesInUse().
  void saveAllButBytes(HeapState& state) const;
  std::span<const std::uint8_t> bytesInUse() const { return {arena_.data(), highWater_}; }
  // Why `state` cannot be this heap's (another capacity, spans that overlap, leave the arena or
  // are out of order), or empty when it can.
  std::optional<std::string> refusal(const HeapState& state) const;
  // Back to `state`, which refusal() accepts.
  void restore(const HeapState& state);

 private:
  using Span = HeapSpan;
  static std::uint32_t granules(std::uint32_t size);

  std::vector<std::uint8_t> arena_;
  std::vector<Span> free_;  // sorted by offset, never adjacent
  std::vector<Span> used_;  // sorted by offset
  // The end of the highest byte ever handed out; every byte above it is 0.
  std::uint32_t highWater_ = 0;
};

}  // namespace hux
