#pragma once
// The machine the fuzz inputs run on: the tests' machine, whose files are in memory, so that an
// input becomes a file without a write to any disk.

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "tests/support/machine.h"

namespace hux::fuzz {

using test::Machine;

// A finding that no sanitizer would report by itself.
inline void require(bool condition) {
  if (!condition) std::abort();
}

// One machine serves input after input, as building one costs more than most inputs do. An
// input that ends the program leaves its frames reserved and its file open: the next input then
// gets a fresh machine.
class MachineHolder {
 public:
  // A heap of a few frames' worth, so that large frames also meet the memory line.
  static constexpr std::uint32_t kHeapBytes = 256 * 1024;

  Machine& get() {
    if (!machine_) {
      HeadlessHost::Options options;
      options.display = false;
      options.audio = false;
      machine_ = std::make_unique<Machine>(test::withHeap(kHeapBytes), options);
    }
    return *machine_;
  }
  void discard() { machine_.reset(); }

 private:
  std::unique_ptr<Machine> machine_;
};

}  // namespace hux::fuzz
