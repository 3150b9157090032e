#pragma once
// What the display and image tests share: a machine on the headless host with the display on
// it, the outcome of code that may end the program, and drawing targets with guard bytes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "display/display.h"
#include "platform/headless/headless_host.h"
#include "platform/pc/pc.h"
#include "platform/runtime.h"

namespace hux::testing {

// The exit code with which `f` ended the program, or nothing when it returned.
template <class F>
std::optional<int> exitCodeOf(F&& f) {
  try {
    f();
  } catch (const ProgramExit& e) {
    return e.code;
  }
  return std::nullopt;
}

// A fresh, empty folder for the files one test writes.
inline std::filesystem::path makeTestFolder() {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(test->test_suite_name()) + "." + test->name();
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "hux-tests" / name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

// A drawing target of width x height bytes between two guard zones as large as the target
// itself: a write anywhere near the target but outside it changes a guard.
class GuardedTarget {
 public:
  static constexpr std::uint8_t kGuardByte = 0xEE;

  GuardedTarget(std::uint16_t width, std::uint16_t height, std::uint8_t background)
      : width_(width),
        height_(height),
        guard_(std::size_t{width} * height + 64),
        bytes_(2 * guard_ + std::size_t{width} * height, kGuardByte) {
    std::fill_n(bytes_.begin() + static_cast<std::ptrdiff_t>(guard_), std::size_t{width} * height,
                background);
  }

  void select(Display& display) {
    display.targetBuffer = bytes_.data() + guard_;
    display.targetWidth = width_;
    display.targetHeight = height_;
  }

  bool guardsIntact() const {
    for (std::size_t i = 0; i < guard_; ++i) {
      if (bytes_[i] != kGuardByte || bytes_[bytes_.size() - 1 - i] != kGuardByte) return false;
    }
    return true;
  }
  std::uint8_t at(int x, int y) const {
    return bytes_[guard_ + static_cast<std::size_t>(y) * width_ + static_cast<std::size_t>(x)];
  }
  std::vector<std::uint8_t> pixels() const {
    auto begin = bytes_.begin() + static_cast<std::ptrdiff_t>(guard_);
    return {begin, begin + static_cast<std::ptrdiff_t>(std::size_t{width_} * height_)};
  }
  std::uint16_t width() const { return width_; }
  std::uint16_t height() const { return height_; }

 private:
  std::uint16_t width_;
  std::uint16_t height_;
  std::size_t guard_;
  std::vector<std::uint8_t> bytes_;
};

inline PcConfig withHeap(std::uint32_t bytes) {
  PcConfig config;
  config.heapBytes = bytes;
  return config;
}
inline PcConfig startingAt(TimeOfDay time) {
  PcConfig config;
  config.startTime = time;
  return config;
}
inline HeadlessHost::Options withoutDisplay() {
  HeadlessHost::Options options;
  options.display = false;
  return options;
}

// The machine on the headless host, with files in a folder of the test's own.
struct Machine {
  explicit Machine(PcConfig config = {}, HeadlessHost::Options options = {})
      : host(options), pc(host, withFolder(std::move(config), folder)), runtime(pc) {}

  void write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
    std::ofstream out(folder / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  }
  std::string lastLine() const { return host.lines().empty() ? "" : host.lines().back().text; }

  std::filesystem::path folder = makeTestFolder();
  HeadlessHost host;
  Pc pc;
  Runtime runtime;

 private:
  static PcConfig withFolder(PcConfig config, const std::filesystem::path& folder) {
    config.currentDirectory = folder.string();
    return config;
  }
};

}  // namespace hux::testing
