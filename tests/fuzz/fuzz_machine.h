#pragma once
// The machine the fuzz inputs run on: a headless PC, with each input written as a
// file into a folder of this process.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "display/display.h"
#include "platform/headless/headless_host.h"
#include "platform/pc/pc.h"
#include "platform/runtime.h"

namespace hux::fuzz {

// A folder of this process, removed again when the process ends normally.
class InputFolder {
 public:
  InputFolder() : path_(make()) {}
  ~InputFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }

 private:
  static std::string make() {
    // In memory where there is a tmpfs: a disk file system spends more on the rewrite of the
    // input than the decoders spend on it.
    std::filesystem::path base = std::filesystem::is_directory("/dev/shm")
                                     ? std::filesystem::path("/dev/shm")
                                     : std::filesystem::temp_directory_path();
    std::filesystem::path dir = base / ("hux-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return dir.string();
  }

  std::string path_;
};

inline const std::string& inputFolder() {
  static const InputFolder folder;
  return folder.path();
}

inline void writeInput(const std::string& name, const std::uint8_t* data, std::size_t size) {
  std::string path = inputFolder() + "/" + name;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);
}

// A finding that no sanitizer would report by itself.
inline void require(bool condition) {
  if (!condition) std::abort();
}

struct Machine {
  // A heap of a few frames' worth, so that large frames also meet the memory line.
  static constexpr std::uint32_t kHeapBytes = 256 * 1024;

  HeadlessHost host{hostOptions()};
  Pc pc{host, config()};
  Runtime runtime{pc};

 private:
  static HeadlessHost::Options hostOptions() {
    HeadlessHost::Options options;
    options.display = false;
    options.audio = false;
    return options;
  }
  static PcConfig config() {
    PcConfig config;
    config.currentDirectory = inputFolder();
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
