#pragma once
// Rewind's memory: the states it is given over the last seconds of play, kept as the bytes that
// changed from one to the next. A state of play differs from one a little before it in a few
// sprites' worth of bytes, so thirty seconds of them take a few megabytes, and a step back costs
// one pass over one state.

#include <cstdint>
#include <deque>
#include <span>
#include <vector>

namespace hux::player {

class RewindRing {
 public:
  // States older than `span` before the newest are let go.
  explicit RewindRing(std::int64_t span) : span_(span) {}

  // Keeps `state`, taken at moment `at`, as the newest.
  void push(std::int64_t at, std::span<const std::uint8_t> state);
  // The same as push(), with the state handed over a part at a time, in order, between
  // beginState() and endState(at): each part is written over the newest where it differs, so
  // that a state is never copied whole, and a part equal to what it replaces costs one compare.
  void beginState();
  void write(const std::uint8_t* part, std::size_t n);
  void endState(std::int64_t at);
  // Whether there is a state before the newest to go back to.
  bool canStepBack() const { return !steps_.empty(); }
  // Lets the newest state go: the one before becomes the newest. Only when canStepBack().
  void stepBack();
  // The newest state and its moment; empty before the first push.
  std::span<const std::uint8_t> newest() const { return {newest_.data(), length_}; }
  std::int64_t newestAt() const { return newestAt_; }
  // How many states it holds, and the bytes it holds them in.
  std::size_t states() const { return has_ ? steps_.size() + 1 : 0; }
  std::size_t memoryBytes() const;
  void clear();

 private:
  // What turns a state back into the one before it: its moment, its length, and the runs of
  // eight-byte words where the two differ, each as the gap of equal words before it, its
  // length, and the two states' words XORed.
  struct Step {
    std::int64_t at = 0;
    std::uint32_t length = 0;
    std::vector<std::uint8_t> runs;
  };

  std::int64_t span_;
  bool has_ = false;
  // The newest state, in whole blocks: the bytes past its length are zeros.
  std::vector<std::uint8_t> newest_;
  std::size_t length_ = 0;
  std::int64_t newestAt_ = 0;
  std::deque<Step> steps_;
  std::size_t stepBytes_ = 0;
  std::vector<Step> spare_;  // let-go steps whose buffers the next push takes again

  // The state being written: how far, and the newest's length before it. Each block of the
  // newest that a part changes is kept as it was, once, before the part is written over it;
  // the step is made from those when the state ends.
  static constexpr std::size_t kBlock = 256;
  std::size_t writtenTo_ = 0, oldLength_ = 0;
  std::vector<std::size_t> savedBlocks_;
  std::vector<std::uint8_t> saved_;
  std::vector<std::uint8_t> runs_;  // the step being made
  void save(std::size_t block);
};

}  // namespace hux::player
