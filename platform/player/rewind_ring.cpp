#include "platform/player/rewind_ring.h"

#include <algorithm>
#include <cstring>

namespace hux::player {

namespace {

void setWord(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::uint32_t word(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
         (std::uint32_t{p[3]} << 24);
}

}  // namespace

void RewindRing::beginState() {
  writtenTo_ = 0;
  oldLength_ = has_ ? length_ : 0;
  savedBlocks_.clear();
  saved_.clear();
  if (!has_) {
    newest_.clear();
    length_ = 0;
  }
}

void RewindRing::save(std::size_t block) {
  // Parts come in order: a block is kept once, as it was before any part touched it.
  if (!savedBlocks_.empty() && savedBlocks_.back() == block) return;
  savedBlocks_.push_back(block);
  saved_.resize(savedBlocks_.size() * kBlock);
  std::memcpy(saved_.data() + (savedBlocks_.size() - 1) * kBlock, newest_.data() + block * kBlock,
              kBlock);
}

void RewindRing::write(const std::uint8_t* part, std::size_t n) {
  if (n == 0) return;
  const std::size_t end = writtenTo_ + n;
  const std::size_t blocks = (end + kBlock - 1) / kBlock;
  if (blocks * kBlock > newest_.size()) newest_.resize(blocks * kBlock, 0);
  if (!has_) {
    std::memcpy(newest_.data() + writtenTo_, part, n);
    writtenTo_ = end;
    return;
  }
  // Blocks that are equal, most of a state, are passed with one compare each.
  for (std::size_t at = writtenTo_; at < end;) {
    const std::size_t block = at / kBlock;
    const std::size_t to = std::min(end, (block + 1) * kBlock);
    std::uint8_t* mine = newest_.data() + at;
    const std::uint8_t* theirs = part + (at - writtenTo_);
    if (std::memcmp(mine, theirs, to - at) != 0) {
      save(block);
      std::memcpy(mine, theirs, to - at);
    }
    at = to;
  }
  writtenTo_ = end;
}

void RewindRing::endState(std::int64_t at) {
  if (has_) {
    // A shorter state than the one before: its tail is zeros to the step, as the longer one's
    // tail is to stepBack().
    if (writtenTo_ < oldLength_) {
      for (std::size_t b = writtenTo_ / kBlock; b * kBlock < oldLength_; ++b) save(b);
      std::memset(newest_.data() + writtenTo_, 0, oldLength_ - writtenTo_);
    }
    // The runs of eight-byte words where the kept blocks differ from what was written. A block's
    // c changed words make at most 33 - c runs (each but the last followed by an equal word):
    // its words and their runs' headers take at most 8c + 8(33 - c) bytes.
    const std::size_t most = savedBlocks_.size() * (kBlock + 8);
    if (runs_.size() < most) runs_.resize(most);
    std::uint8_t* out = runs_.data();
    std::uint8_t* runLength = nullptr;
    std::size_t last = 0;
    std::uint32_t runWords = 0;
    for (std::size_t i = 0; i < savedBlocks_.size(); ++i) {
      const std::size_t first = savedBlocks_[i] * (kBlock / 8);
      const std::uint8_t* was = saved_.data() + i * kBlock;
      const std::uint8_t* now = newest_.data() + savedBlocks_[i] * kBlock;
      for (std::size_t k = 0; k < kBlock / 8; ++k) {
        std::uint64_t a, b;
        std::memcpy(&a, was + k * 8, 8);
        std::memcpy(&b, now + k * 8, 8);
        if (a == b) continue;
        const std::size_t w = first + k;
        if (runLength == nullptr || w != last) {
          setWord(out, static_cast<std::uint32_t>(w - last));
          runLength = out + 4;
          out += 8;
          runWords = 0;
        }
        const std::uint64_t x = a ^ b;
        std::memcpy(out, &x, 8);
        out += 8;
        setWord(runLength, ++runWords);
        last = w + 1;
      }
    }
    const auto made = static_cast<std::size_t>(out - runs_.data());
    Step step;
    if (!spare_.empty()) {
      step = std::move(spare_.back());
      spare_.pop_back();
    }
    step.at = newestAt_;
    step.length = static_cast<std::uint32_t>(oldLength_);
    // Thirty seconds of steps are most of rewind's memory: each takes what it needs and no more.
    if (step.runs.capacity() > 2 * made) std::vector<std::uint8_t>().swap(step.runs);
    step.runs.reserve(made);
    step.runs.assign(runs_.data(), out);
    stepBytes_ += step.runs.capacity();
    steps_.push_back(std::move(step));
  }
  length_ = writtenTo_;
  newest_.resize((length_ + kBlock - 1) / kBlock * kBlock);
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
  const std::size_t longer = std::max<std::size_t>(step.length, length_);
  newest_.resize((longer + kBlock - 1) / kBlock * kBlock, 0);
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
  // The longer state's tail went back to the zeros it is to the shorter one.
  length_ = step.length;
  newest_.resize((length_ + kBlock - 1) / kBlock * kBlock);
  newestAt_ = step.at;
  stepBytes_ -= step.runs.capacity();
  steps_.pop_back();
}

std::size_t RewindRing::memoryBytes() const {
  std::size_t spare = 0;
  for (const Step& s : spare_) spare += s.runs.capacity();
  return newest_.capacity() + stepBytes_ + spare + steps_.size() * sizeof(Step) +
         saved_.capacity() + runs_.capacity();
}

void RewindRing::clear() {
  has_ = false;
  newest_.clear();
  length_ = 0;
  newestAt_ = 0;
  steps_.clear();
  stepBytes_ = 0;
}

}  // namespace hux::player
