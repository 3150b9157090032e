#include "platform/pc/files.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace hux {
namespace {

namespace fs = std::filesystem;

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "hux-files-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ignored);
    for (const auto& entry : fs::recursive_directory_iterator(dir_, ignored)) {
      fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::remove_all(dir_, ignored);
  }

  void write(const std::string& name, const std::string& contents) {
    fs::create_directories((dir_ / name).parent_path());
    std::ofstream(dir_ / name, std::ios::binary) << contents;
  }

  // The whole of a file opened by `name`, or nothing when the open fails.
  std::optional<std::string> contentsOf(Files& files, const std::string& name) {
    std::optional<int> h = files.open(name);
    if (!h) return std::nullopt;
    std::string text(256, '\0');
    text.resize(files.read(*h, text.data(), text.size()));
    files.close(*h);
    return text;
  }

  fs::path dir_;
};

std::size_t openDescriptors() {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

TEST_F(FilesTest, OpensTheExactNameFirstAndElseOneThatDiffersInCase) {
  write("RW0.KYN", "upper");
  write("same.dat", "lower");
  write("SAME.DAT", "upper");
  write("Twin.hux", "second");
  write("TWIN.HUX", "first");
  write("sub/Inner.txt", "inner");
  write("name with space", "spaced");
  Files files(dir_.string());

  struct Case {
    const char* name;
    std::optional<std::string> contents;
  };
  const Case cases[] = {
      {"RW0.KYN", "upper"},
      {"rw0.kyn", "upper"},
      {"Rw0.Kyn", "upper"},
      {"same.dat", "lower"},
      {"SAME.DAT", "upper"},
      {"Same.Dat", "upper"},  // both differ in case only: the first in byte order
      {"twin.hux", "first"},
      {"sub/Inner.txt", "inner"},
      {"sub/INNER.TXT", "inner"},
      {"SUB/Inner.txt", std::nullopt},  // only the last part of a name may differ in case
      {"name with space", "spaced"},
      {"rw0.kyn ", std::nullopt},
      {"rw0", std::nullopt},
      {"RW0.KYNX", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(contentsOf(files, c.name), c.contents) << c.name;
  EXPECT_EQ(files.open(std::string("RW0.KYN\0x", 9)), std::nullopt) << "a name holding a NUL";
  EXPECT_EQ(files.openCount(), 0);
}

TEST_F(FilesTest, OnlyRegularFilesOpenAndAFailureLeavesNothingBehind) {
  write("data.bin", "payload");
  fs::create_directory(dir_ / "folder");
  fs::create_directory(dir_ / "CASED");
  ASSERT_EQ(::mkfifo((dir_ / "pipe").c_str(), 0600), 0);
  Files files(dir_.string());

  std::size_t descriptors = openDescriptors();
  for (const char* name : {"folder", "cased", "pipe", "missing.bin", "data.bin/x", "."}) {
    EXPECT_EQ(files.open(name), std::nullopt) << name;
  }
  EXPECT_EQ(openDescriptors(), descriptors) << "a rejected open closes what it opened";
  EXPECT_EQ(files.openCount(), 0);

  // The next open gets the first handle, and nothing of the failures shows in its answers.
  std::optional<int> h = files.open("data.bin");
  ASSERT_EQ(h, Files::kFirstHandle);
  char buffer[16];
  EXPECT_EQ(files.read(*h, buffer, sizeof buffer), 7u);
  EXPECT_EQ(std::string(buffer, 7), "payload");
  EXPECT_EQ(files.size(*h), 7u);
}

TEST_F(FilesTest, ReadsCountWhatThereIsAndSeeksMayPassTheEnd) {
  write("ten", "0123456789");
  Files files(dir_.string());
  int h = files.open("ten").value();
  char buffer[32] = {};

  EXPECT_EQ(files.size(h), 10u);
  EXPECT_EQ(files.position(h), 0u);
  EXPECT_EQ(files.read(h, buffer, 4), 4u);
  EXPECT_EQ(files.position(h), 4u);
  EXPECT_EQ(files.read(h, buffer, sizeof buffer), 6u) << "fewer only at the end of the file";
  EXPECT_EQ(std::string(buffer, 6), "456789");
  EXPECT_EQ(files.read(h, buffer, sizeof buffer), 0u);
  EXPECT_EQ(files.position(h), 10u);

  EXPECT_TRUE(files.seek(h, 1000));
  EXPECT_EQ(files.position(h), 1000u);
  EXPECT_EQ(files.read(h, buffer, sizeof buffer), 0u);
  EXPECT_EQ(files.size(h), 10u);

  EXPECT_TRUE(files.seek(h, 7));
  EXPECT_EQ(files.read(h, buffer, 2), 2u);
  EXPECT_EQ(std::string(buffer, 2), "78");
  EXPECT_EQ(files.read(h, buffer, 0), 0u);

  // A handle that is not open answers nothing and changes nothing.
  files.close(h);
  files.close(h);
  for (int bad : {h, h + 1, 0, -1, Files::kFirstHandle - 1}) {
    EXPECT_EQ(files.read(bad, buffer, sizeof buffer), 0u) << bad;
    EXPECT_EQ(files.size(bad), std::nullopt) << bad;
    EXPECT_EQ(files.position(bad), std::nullopt) << bad;
    EXPECT_FALSE(files.seek(bad, 0)) << bad;
  }
}

TEST_F(FilesTest, ReusesTheLowestFreeHandleUpToTheOpenLimit) {
  write("f", "x");
  Files files(dir_.string());
  std::vector<int> handles;
  for (int i = 0; i < Files::kMaxOpen; ++i) {
    std::optional<int> h = files.open("f");
    ASSERT_EQ(h, Files::kFirstHandle + i);
    handles.push_back(*h);
  }
  EXPECT_EQ(files.open("f"), std::nullopt);
  EXPECT_EQ(files.openCount(), Files::kMaxOpen);

  files.close(handles[7]);
  files.close(handles[2]);
  EXPECT_EQ(files.open("f"), handles[2]);
  EXPECT_EQ(files.open("f"), handles[7]);
  EXPECT_EQ(files.open("f"), std::nullopt);

  // Each handle has its own position.
  char c = 0;
  EXPECT_EQ(files.read(handles[0], &c, 1), 1u);
  EXPECT_EQ(files.read(handles[1], &c, 1), 1u);
  EXPECT_EQ(c, 'x');
}

TEST_F(FilesTest, AFileThatCannotBeReadDoesNotOpen) {
  write("locked.kyn", "secret");
  write("open.kyn", "plain");
  fs::permissions(dir_ / "locked.kyn", fs::perms::none);
  auto opens = [&](const char* name) {
    Files files(dir_.string());
    bool opened = files.open(name).has_value();
    return opened || files.openCount() != 0;
  };
  if (::geteuid() != 0) {
    EXPECT_FALSE(opens("locked.kyn"));
    // Found by its name in another case, it still cannot be read.
    EXPECT_FALSE(opens("LOCKED.KYN"));
    EXPECT_TRUE(opens("open.kyn"));
    return;
  }
  // Root reads any file whatever its mode: the same opens run in a child process dropped to
  // the ordinary user nobody, who may look into the folder but not read the locked file.
  fs::permissions(dir_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec);
  EXPECT_EXIT(
      {
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) {
          std::_Exit(2);
        }
        std::_Exit(!opens("locked.kyn") && !opens("LOCKED.KYN") && opens("open.kyn") ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace hux
