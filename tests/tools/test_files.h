#pragma once
// Shared by the tools tests: the data folder the build drew, and fresh scratch folders.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <unistd.h>

namespace hux::art::test {

inline const std::filesystem::path kDataDir = HUX_TEST_DATA_DIR;
inline const std::filesystem::path kAssetsDir = HUX_TEST_ASSETS_DIR;

// A new empty folder under the system's temporary folder, removed when the object goes.
class ScratchDir {
 public:
  ScratchDir() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    path_ = std::filesystem::temp_directory_path() /
            ("hux-tools-" + std::string(info->test_suite_name()) + "-" + info->name() + "-" +
             std::to_string(::getpid()));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~ScratchDir() { std::filesystem::remove_all(path_); }
  const std::filesystem::path& path() const { return path_; }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

}  // namespace hux::art::test
