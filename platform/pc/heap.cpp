#include "platform/pc/heap.h"

#include <algorithm>

namespace hux {

namespace {
// What a request for 0 bytes gets: a pointer that can be held and given back but owns no byte of
// the arena, so it can never alias a real block.
std::uint8_t zeroSizeByte;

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
  if (size == 0) return zeroSizeBlock();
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
  highWater_ = std::max(highWater_, offset + bytes);
  // Like the heap of a DOS program, a block holds whatever its last owner left in it.
  return arena_.data() + offset;
}

bool Heap::release(void* block, std::uint32_t size) {
  if (size == 0) return block == zeroSizeBlock();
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

std::uint8_t* Heap::zeroSizeBlock() {
  return &zeroSizeByte;
}

void Heap::save(HeapState& state) const {
  saveAllButBytes(state);
  state.bytes.assign(arena_.begin(), arena_.begin() + highWater_);
}

void Heap::saveAllButBytes(HeapState& state) const {
  state.capacity = capacity();
  state.bytes.clear();
  state.freeSpans = free_;
  state.usedSpans = used_;
}

std::optional<std::string> Heap::refusal(const HeapState& state) const {
  if (state.capacity != capacity()) {
    return "a heap of " + std::to_string(state.capacity) + " bytes, not " +
           std::to_string(capacity());
  }
  if (state.bytes.size() > capacity()) return "more heap bytes than the heap holds";
  // Every span in granules inside the arena, the free and the used ones apart from each other.
  std::vector<Span> all;
  for (const Span& s : state.freeSpans) {
    if (s.length == 0 || s.offset % kGranule != 0 || s.length % kGranule != 0) {
      return "a free heap span out of step with its granules";
    }
    all.push_back(s);
  }
  for (const Span& s : state.usedSpans) {
    if (s.length == 0 || s.offset % kGranule != 0) return "a reserved heap span out of step";
    all.push_back({s.offset, granules(s.length) * kGranule});
  }
  auto sorted = [](const std::vector<Span>& spans) {
    return std::is_sorted(spans.begin(), spans.end(),
                          [](const Span& a, const Span& b) { return a.offset < b.offset; });
  };
  if (!sorted(state.freeSpans) || !sorted(state.usedSpans)) return "heap spans out of order";
  for (std::size_t i = 1; i < state.freeSpans.size(); ++i) {
    const Span& a = state.freeSpans[i - 1];
    if (std::uint64_t{a.offset} + a.length >= state.freeSpans[i].offset) {
      return "free heap spans that touch";
    }
  }
  std::sort(all.begin(), all.end(),
            [](const Span& a, const Span& b) { return a.offset < b.offset; });
  std::uint64_t end = 0;
  for (const Span& s : all) {
    if (s.offset < end) return "heap spans that overlap";
    end = std::uint64_t{s.offset} + s.length;
    if (end > capacity()) return "a heap span beyond the heap";
  }
  return std::nullopt;
}

void Heap::restore(const HeapState& state) {
  auto n = static_cast<std::uint32_t>(state.bytes.size());
  std::copy(state.bytes.begin(), state.bytes.end(), arena_.begin());
  if (highWater_ > n) std::fill(arena_.begin() + n, arena_.begin() + highWater_, std::uint8_t{0});
  highWater_ = n;
  free_ = state.freeSpans;
  used_ = state.usedSpans;
}

}  // namespace hux
