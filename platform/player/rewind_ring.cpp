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

}  // namespace

void RewindRing::beginState() {
  writtenTo_ = 0;
  oldLength_ = has_ ? newest_.size() : 0;
  changedUpTo_ = 0;
  changed_.clear();
  if (!has_) newest_.clear();
}

void RewindRing::noteChange(std::size_t firstWord, std::size_t endWord) {
  // Parts come in order, so a word is noted once, as it was before any part touched it; the
  // bytes of the newest past its old length are zeros, as the steps take them.
  for (std::size_t w = std::max(firstWord, changedUpTo_); w < endWord; ++w) {
    changed_.push_back({w, wordOf(newest_, w)});
  }
  changedUpTo_ = std::max(changedUpTo_, endWord);
}

void RewindRing::noteDifferences(std::size_t from, std::size_t to, const std::uint8_t* state) {
  std::size_t w = std::max(from / 8, changedUpTo_);
  const std::uint8_t* mine = newest_.data();
  for (; w * 8 < to; ++w) {
    const std::size_t lo = std::max(w * 8, from), hi = std::min(w * 8 + 8, to);
    bool differs;
    if (hi - lo == 8) {
      std::uint64_t a, b;
      std::memcpy(&a, mine + lo, 8);
      std::memcpy(&b, state + (lo - from), 8);
      differs = a != b;
    } else {
      differs = std::memcmp(mine + lo, state + (lo - from), hi - lo) != 0;
    }
    if (differs) noteChange(w, w + 1);
  }
}

void RewindRing::write(const std::uint8_t* part, std::size_t n) {
  if (n == 0) return;
  const std::size_t end = writtenTo_ + n;
  if (end > newest_.size()) newest_.resize(end, 0);
  if (!has_) {
    std::memcpy(newest_.data() + writtenTo_, part, n);
    writtenTo_ = end;
    return;
  }
  // Blocks of 256 bytes that are equal, most of a state, are passed with one compare each; in
  // the others only the words that differ are noted.
  std::size_t at = writtenTo_;
  while (at < end) {
    const std::size_t block = std::min<std::size_t>(256, end - at);
    std::uint8_t* to = newest_.data() + at;
    const std::uint8_t* from = part + (at - writtenTo_);
    if (std::memcmp(to, from, block) != 0) {
      noteDifferences(at, at + block, from);
      std::memcpy(to, from, block);
    }
    at += block;
  }
  writtenTo_ = end;
}

void RewindRing::endState(std::int64_t at) {
  if (has_) {
    // A shorter state than the one before: its tail is zeros to the step, as the longer one's
    // tail is to stepBack().
    if (writtenTo_ < oldLength_) {
      noteChange(writtenTo_ / 8, (oldLength_ + 7) / 8);
      std::memset(newest_.data() + writtenTo_, 0, newest_.size() - writtenTo_);
    }
    Step step;
    if (!spare_.empty()) {
      step = std::move(spare_.back());
      spare_.pop_back();
    }
    step.at = newestAt_;
    step.length = static_cast<std::uint32_t>(oldLength_);
    step.runs.clear();
    // Thirty seconds of steps are most of rewind's memory: each takes what it needs and no more.
    std::size_t bytes = changed_.size() * 8;
    for (std::size_t i = 0; i < changed_.size(); ++i) {
      if (i == 0 || changed_[i].word != changed_[i - 1].word + 1) bytes += 8;
    }
    if (step.runs.capacity() > 2 * bytes) std::vector<std::uint8_t>().swap(step.runs);
    step.runs.reserve(bytes);
    std::size_t last = 0;
    for (std::size_t i = 0; i < changed_.size();) {
      std::size_t j = i + 1;
      while (j < changed_.size() && changed_[j].word == changed_[j - 1].word + 1) ++j;
      putWord(step.runs, static_cast<std::uint32_t>(changed_[i].word - last));
      putWord(step.runs, static_cast<std::uint32_t>(j - i));
      std::size_t to = step.runs.size();
      step.runs.resize(to + (j - i) * 8);
      for (std::size_t k = i; k < j; ++k, to += 8) {
        const std::uint64_t x = changed_[k].was ^ wordOf(newest_, changed_[k].word);
        std::memcpy(step.runs.data() + to, &x, 8);
      }
      last = changed_[j - 1].word + 1;
      i = j;
    }
    stepBytes_ += step.runs.capacity();
    steps_.push_back(std::move(step));
  }
  newest_.resize(writtenTo_);
  newestAt_ = at;
  has_ = true;
  while (!steps_.empty() && steps_.front().at < at - span_) {
    stepBytes_ -= steps_.front().runs.capacity();
    if (spare_.size() < 4) spare_.push_back(std::move(steps_.front()));
    steps_.pop_front();
  }
}

void RewindRing::push(std::int64_t at, std::span<const std::uint8_t> state) {
  beginState();
  write(state.data(), state.size());
  endState(at);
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
