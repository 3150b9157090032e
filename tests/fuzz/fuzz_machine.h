#pragma once
// The machine the fuzz inputs run on: a headless PC whose files are in memory, so that an input
// becomes a file without a write to any disk.

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "display/display.h"
#include "platform/headless/headless_host.h"
#include "platform/pc/file_system.h"
#include "platform/pc/pc.h"
#include "platform/runtime.h"

namespace hux::fuzz {

// A finding that no sanitizer would report by itself.
inline void require(bool condition) {
  if (!condition) std::abort();
}

struct Machine {
  // A heap of a few frames' worth, so that large frames also meet the memory line.
  static constexpr std::uint32_t kHeapBytes = 256 * 1024;

  std::shared_ptr<MemoryFileSystem> files = std::make_shared<MemoryFileSystem>();
  HeadlessHost host{hostOptions()};
  Pc pc{host, config(files)};
  Runtime runtime{pc};

  // The input as the file `name` of the current directory.
  void input(std::string name, const std::uint8_t* data, std::size_t size) {
    files->put(std::move(name), std::vector<std::uint8_t>(data, data + size));
  }

 private:
  static HeadlessHost::Options hostOptions() {
    HeadlessHost::Options options;
    options.display = false;
    options.audio = false;
    return options;
  }
  static PcConfig config(std::shared_ptr<MemoryFileSystem> files) {
    PcConfig config;
    config.fileSystem = std::move(files);
    config.heapBytes = kHeapBytes;
    return config;
  }
};

// One machine serves input after input, as building one costs more than most inputs do. An
// input that ends the program leaves its frames reserved and its file open: the next input then
// gets a fresh machine.
class MachineHolder {
 public:
  Machine& get() {
    if (!machine_) machine_ = std::make_unique<Machine>();
    return *machine_;
  }
  void discard() { machine_.reset(); }

 private:
  std::unique_ptr<Machine> machine_;
};

}  // namespace hux::fuzz
