#pragma once
// A function run on a stack of its own, turn by turn: resume() runs it until it yields or
// returns, yield() (called from inside it) hands control back to resume()'s caller. Both sides
// run on the caller's thread, one at a time, so nothing is shared across threads and the order
// of everything they do is fixed.

#include <cstddef>
#include <functional>
#include <memory>

namespace hux {

class ProgramStack {
 public:
  static constexpr std::size_t kDefaultBytes = 4u << 20;

  // The function starts at the first resume(). It must not let an exception out: there is no
  // caller on its stack to catch one.
  explicit ProgramStack(std::function<void()> body, std::size_t bytes = kDefaultBytes);
  // The function must have returned, or never started: a stack given up in the middle would
  // skip its destructors.
  ~ProgramStack();
  ProgramStack(const ProgramStack&) = delete;
  ProgramStack& operator=(const ProgramStack&) = delete;

  // Runs the function until it yields or returns; false once it has returned. Not from inside
  // the function.
  bool resume();
  // Only from inside the function: back to resume()'s caller, until the next resume().
  void yield();

  bool started() const;
  bool finished() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace hux
