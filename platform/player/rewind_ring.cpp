#include "platform/player/rewind_ring.h"

#include <algorithm>
#include <cstring>

namespace hux::player {

namespace {

void putWord(std::vector<std::uint8_t>& out, std::uint32_t v) {
  std::uint8_t b[4] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                       static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
  out.insert(out.end(), b, b + 4);
}

std::uint32_t word(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
         (std::uint32_t{p[3]} << 24);
}

// The byte of `s` at i, 0 past its end: states of two lengths differ in the longer one's tail.
std::uint8_t at(std::span<const std::uint8_t> s, std::size_t i) {
  return i < s.size() ? s[i] : 0;
}

// The runs where `a` and `b` differ, appended to `out`.
void encodeRuns(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b,
                std::vector<std::uint8_t>& out) {
  std::size_t n = std::max(a.size(), b.size());
  std::size_t common = std::min(a.size(), b.size());
  std::size_t i = 0, last = 0;
  while (i < n) {
    // Equal stretches are passed eight bytes at a time.
    while (i + 8 <= common && std::memcmp(a.data() + i, b.data() + i, 8) == 0) i += 8;
    while (i < n && at(a, i) == at(b, i)) ++i;
    if (i >= n) break;
    std::size_t start = i;
    // A run goes on over short equal gaps: a gap of under eight bytes costs less inside it.
    std::size_t equal = 0;
    while (i < n && equal < 8) {
      equal = at(a, i) == at(b, i) ? equal + 1 : 0;
      ++i;
    }
    std::size_t end = i - equal;
    putWord(out, static_cast<std::uint32_t>(start - last));
    putWord(out, static_cast<std::uint32_t>(end - start));
    for (std::size_t k = start; k < end; ++k) out.push_back(at(a, k) ^ at(b, k));
    last = end;
  }
}

}  // namespace

void RewindRing::push(std::int64_t at, std::span<const std::uint8_t> state) {
  if (has_) {
    Step step;
    if (!spare_.empty()) {
      step = std::move(spare_.back());
      spare_.pop_back();
    }
    step.at = newestAt_;
    step.length = static_cast<std::uint32_t>(newest_.size());
    step.runs.clear();
    encodeRuns(newest_, state, step.runs);
    stepBytes_ += step.runs.capacity();
    steps_.push_back(std::move(step));
  }
  newest_.assign(state.begin(), state.end());
  newestAt_ = at;
  has_ = true;
  while (!steps_.empty() && steps_.front().at < at - span_) {
    stepBytes_ -= steps_.front().runs.capacity();
    if (spare_.size() < 4) spare_.push_back(std::move(steps_.front()));
    steps_.pop_front();
  }
}

void RewindRing::stepBack() {
  Step& step = steps_.back();
  std::size_t n = std::max<std::size_t>(step.length, newest_.size());
  newest_.resize(n, 0);
  const std::uint8_t* p = step.runs.data();
  const std::uint8_t* end = p + step.runs.size();
  std::size_t i = 0;
  while (p < end) {
    i += word(p);
    std::uint32_t length = word(p + 4);
    p += 8;
    for (std::uint32_t k = 0; k < length; ++k) newest_[i + k] ^= p[k];
    p += length;
    i += length;
  }
  newest_.resize(step.length);
  newestAt_ = step.at;
  stepBytes_ -= step.runs.capacity();
  steps_.pop_back();
}

std::size_t RewindRing::memoryBytes() const {
  std::size_t spare = 0;
  for (const Step& s : spare_) spare += s.runs.capacity();
  return newest_.capacity() + stepBytes_ + spare + steps_.size() * sizeof(Step);
}

void RewindRing::clear() {
  has_ = false;
  newest_.clear();
  newestAt_ = 0;
  steps_.clear();
  stepBytes_ = 0;
}

}  // namespace hux::player
