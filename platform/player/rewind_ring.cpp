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

// Word w (eight bytes) of `s`, 0 past its end: states of two lengths differ in the longer
// one's tail.
std::uint64_t wordOf(std::span<const std::uint8_t> s, std::size_t w) {
  std::size_t i = w * 8;
  std::uint64_t v = 0;
  if (i + 8 <= s.size()) {
    std::memcpy(&v, s.data() + i, 8);
  } else if (i < s.size()) {
    std::memcpy(&v, s.data() + i, s.size() - i);
  }
  return v;
}

// The runs of words where `a` and `b` differ, appended to `out`: the count of equal words
// before each, its length in words, and the two states' words XORed.
void encodeRuns(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b,
                std::vector<std::uint8_t>& out) {
  std::size_t words = (std::max(a.size(), b.size()) + 7) / 8;
  std::size_t common = std::min(a.size(), b.size()) / 8;
  std::size_t w = 0, last = 0;
  while (w < words) {
    // Equal stretches, most of a state, are passed a block at a time.
    while (w + 32 <= common && std::memcmp(a.data() + w * 8, b.data() + w * 8, 256) == 0) w += 32;
    while (w < words && wordOf(a, w) == wordOf(b, w)) ++w;
    if (w >= words) break;
    std::size_t start = w;
    // A run goes on over one equal word: a gap that short costs less inside it.
    std::size_t equal = 0;
    while (w < words && equal < 2) {
      equal = wordOf(a, w) == wordOf(b, w) ? equal + 1 : 0;
      ++w;
    }
    std::size_t end = w - equal;
    putWord(out, static_cast<std::uint32_t>(start - last));
    putWord(out, static_cast<std::uint32_t>(end - start));
    std::size_t at = out.size();
    out.resize(at + (end - start) * 8);
    for (std::size_t k = start; k < end; ++k) {
      std::uint64_t x = wordOf(a, k) ^ wordOf(b, k);
      std::memcpy(out.data() + at + (k - start) * 8, &x, 8);
    }
    last = end;
  }
}

}  // namespace

void RewindRing::push(std::int64_t at, std::vector<std::uint8_t>& state) {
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
  // The caller's buffer becomes the newest and the old newest goes back to be filled again: no
  // copy of a whole state a frame.
  newest_.swap(state);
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
  std::size_t words = (std::max<std::size_t>(step.length, newest_.size()) + 7) / 8;
  newest_.resize(words * 8, 0);
  const std::uint8_t* p = step.runs.data();
  const std::uint8_t* end = p + step.runs.size();
  std::size_t w = 0;
  while (p < end) {
    w += word(p);
    std::uint32_t length = word(p + 4);
    p += 8;
    for (std::uint32_t k = 0; k < length; ++k, ++w, p += 8) {
      std::uint64_t v, x;
      std::memcpy(&v, newest_.data() + w * 8, 8);
      std::memcpy(&x, p, 8);
      v ^= x;
      std::memcpy(newest_.data() + w * 8, &v, 8);
    }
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
