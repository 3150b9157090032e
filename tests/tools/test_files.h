#pragma once
// Shared by the tools tests: the data folder the build drew and the art's sources.

#include <filesystem>

#include "tests/support/scratch_dir.h"

namespace hux::test {

inline const std::filesystem::path kDataDir = HUX_TEST_DATA_DIR;
inline const std::filesystem::path kAssetsDir = HUX_TEST_ASSETS_DIR;

}  // namespace hux::test
