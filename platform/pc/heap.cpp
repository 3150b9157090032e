#include "platform/pc/heap.h"

#include <algorithm>

namespace hux {

namespace {
// What a request for 0 bytes gets: a pointer that can be held and given back but owns no byte of
// the arena, so it can never alias a real block.
std::uint8_t zeroSizeBlock;

template <class Spans>
auto firstAtOrAfter(Spans& spans, std::uint32_t offset) {
  return std::lower_bound(spans.begin(), spans.end(), offset,
                          [](const auto& s, std::uint32_t o) { return s.offset < o; });
}
}  // namespace

Heap::Heap(std::uint32_t capacity) : arena_(capacity / kGranule * kGranule) {
  if (!arena_.empty()) free_.push_back({0, this->capacity()});
}

std::uint32_t Heap::granules(std::uint32_t size) {
  return size / kGranule + (size % kGranule != 0 ? 1 : 0);
}

std::uint32_t Heap::largestFreeBlock() const {
  std::uint32_t largest = 0;
  for (const Span& s : free_) largest = std::max(largest, s.length);
  return largest;
}

std::uint32_t Heap::totalFree() const {
  std::uint32_t total = 0;
  for (const Span& s : free_) total += s.length;
  return total;
}

std::uint8_t* Heap::reserve(std::uint32_t size) {
  if (size == 0) return &zeroSizeBlock;
  if (size > capacity()) return nullptr;
  std::uint32_t bytes = granules(size) * kGranule;
  auto hole = std::find_if(free_.begin(), free_.end(),
                           [bytes](const Span& s) { return s.length >= bytes; });
  if (hole == free_.end()) return nullptr;
  std::uint32_t offset = hole->offset;
  if (hole->length == bytes) {
    free_.erase(hole);
  } else {
    hole->offset += bytes;
    hole->length -= bytes;
  }
  // A used span keeps the size that was asked for, so that a release with another size, even
  // one that rounds to the same granules, is caught.
  used_.insert(firstAtOrAfter(used_, offset), Span{offset, size});
  // Like the heap of a DOS program, a block holds whatever its last owner left in it.
  return arena_.data() + offset;
}

bool Heap::release(void* block, std::uint32_t size) {
  if (size == 0) return block == &zeroSizeBlock;
  if (block == nullptr || !contains(block, 1)) return false;
  auto offset = static_cast<std::uint32_t>(static_cast<std::uint8_t*>(block) - arena_.data());
  auto used = firstAtOrAfter(used_, offset);
  if (used == used_.end() || used->offset != offset || used->length != size) return false;
  used_.erase(used);

  Span freed{offset, granules(size) * kGranule};
  auto next = firstAtOrAfter(free_, offset);
  if (next != free_.end() && freed.offset + freed.length == next->offset) {
    freed.length += next->length;
    next = free_.erase(next);
  }
  if (next != free_.begin()) {
    auto prev = std::prev(next);
    if (prev->offset + prev->length == freed.offset) {
      prev->length += freed.length;
      return true;
    }
  }
  free_.insert(next, freed);
  return true;
}

bool Heap::contains(const void* p, std::uint32_t size) const {
  // Compared as addresses, since a pointer from elsewhere has no order with the arena's.
  auto address = reinterpret_cast<std::uintptr_t>(p);
  auto start = reinterpret_cast<std::uintptr_t>(arena_.data());
  if (address < start) return false;
  std::uintptr_t into = address - start;
  return into <= arena_.size() && size <= arena_.size() - into;
}

}  // namespace hux
