#include "platform/pc/files.h"
#include "tests/support/scratch_dir.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace hux {
namespace {

namespace fs = std::filesystem;

class FilesTest : public ::testing::Test {
 protected:
  // Writes the file on disk and into `memory_`, the same files in memory.
  void write(const std::string& name, const std::string& contents) {
    fs::create_directories((dir_ / name).parent_path());
    std::ofstream(dir_ / name, std::ios::binary) << contents;
    memory_->put(name, contents);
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

  test::ScratchDir scratch_;
  const fs::path dir_ = scratch_.path();
  std::shared_ptr<MemoryFileSystem> memory_ = std::make_shared<MemoryFileSystem>();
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
  Files disk(std::make_shared<PosixFileSystem>(dir_.string()));
  Files memory(memory_);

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
  for (Files* files : {&disk, &memory}) {
    const char* kind = files == &disk ? "disk: " : "memory: ";
    for (const Case& c : cases) {
      EXPECT_EQ(contentsOf(*files, c.name), c.contents) << kind << c.name;
    }
    EXPECT_EQ(files->open(std::string("RW0.KYN\0x", 9)), std::nullopt) << kind << "a NUL";
    EXPECT_EQ(files->openCount(), 0) << kind;
  }
}

TEST_F(FilesTest, OnlyRegularFilesOpenAndAFailureLeavesNothingBehind) {
  write("data.bin", "payload");
  fs::create_directory(dir_ / "folder");
  // A name that something has fails as it is: it is not looked for in another case.
  write("FOLDER", "a regular file");
  fs::create_directory(dir_ / "CASED");
  ASSERT_EQ(::mkfifo((dir_ / "pipe").c_str(), 0600), 0);
  Files files(std::make_shared<PosixFileSystem>(dir_.string()));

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

// Reads `name`, which holds `contents` (at least 10 bytes), in pieces, past its end and back.
void readsCountWhatThereIs(Files& files, const char* name, const std::string& contents) {
  int h = files.open(name).value();
  const auto size = static_cast<std::uint32_t>(contents.size());
  std::string buffer(contents.size() + 16, '\0');

  EXPECT_EQ(files.size(h), size);
  EXPECT_EQ(files.position(h), 0u);
  EXPECT_EQ(files.read(h, buffer.data(), 4), 4u);
  EXPECT_EQ(files.position(h), 4u);
  EXPECT_EQ(files.read(h, buffer.data(), buffer.size()), size - 4) << "fewer only at the end";
  EXPECT_TRUE(buffer.compare(0, size - 4, contents, 4) == 0);
  EXPECT_EQ(files.read(h, buffer.data(), buffer.size()), 0u);
  EXPECT_EQ(files.position(h), size);

  EXPECT_TRUE(files.seek(h, size + 990));
  EXPECT_EQ(files.position(h), size + 990);
  EXPECT_EQ(files.read(h, buffer.data(), buffer.size()), 0u);
  EXPECT_EQ(files.size(h), size);

  EXPECT_TRUE(files.seek(h, 7));
  EXPECT_EQ(files.read(h, buffer.data(), 2), 2u);
  EXPECT_EQ(buffer.substr(0, 2), contents.substr(7, 2));
  EXPECT_EQ(files.read(h, buffer.data(), 0), 0u);

  // A handle that is not open answers nothing and changes nothing.
  files.close(h);
  files.close(h);
  for (int bad : {h, h + 1, 0, -1, Files::kFirstHandle - 1}) {
    EXPECT_EQ(files.read(bad, buffer.data(), buffer.size()), 0u) << bad;
    EXPECT_EQ(files.size(bad), std::nullopt) << bad;
    EXPECT_EQ(files.position(bad), std::nullopt) << bad;
    EXPECT_FALSE(files.seek(bad, 0)) << bad;
  }
}

TEST_F(FilesTest, ReadsCountWhatThereIsAndSeeksMayPassTheEnd) {
  const std::string ten = "0123456789";
  std::string big(PosixFileSystem::kMaxKeptFile + 10, '\0');
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 + i / 251);
  write("ten", ten);
  write("kept", ten);
  write("big", big);
  // A file read whole at its open, one served from a kept copy, one too big to keep and read
  // from the disk at each read, and one in memory.
  Files disk(std::make_shared<PosixFileSystem>(dir_.string(), 0));
  disk.close(disk.open("kept").value());
  Files fresh(std::make_shared<PosixFileSystem>(dir_.string()));
  Files memory(memory_);
  struct Case {
    Files* files;
    const char* name;
    const std::string& contents;
  };
  for (const Case& c : {Case{&fresh, "ten", ten}, Case{&disk, "kept", ten}, Case{&disk, "big", big},
                        Case{&memory, "ten", ten}}) {
    SCOPED_TRACE(c.name);
    readsCountWhatThereIs(*c.files, c.name, c.contents);
  }
}

TEST_F(FilesTest, AKeptCopyServesOnlyTheSameFileUnchanged) {
  // Kept at once, however new the file: the changes below then have to be seen by the look at
  // the file alone.
  auto disk = std::make_shared<PosixFileSystem>(dir_.string(), 0);
  Files files(disk);
  const fs::path old = dir_.string() + ".old";
  write("room.kyn", "first");
  EXPECT_EQ(contentsOf(files, "room.kyn"), "first");
  EXPECT_EQ(contentsOf(files, "ROOM.KYN"), "first");
  EXPECT_EQ(contentsOf(files, "room.kyn"), "first");
  EXPECT_EQ(disk->diskReads(), 1u) << "read once, by either name";
  if (disk->watched()) {
    std::uint64_t looks = disk->looks();
    EXPECT_EQ(contentsOf(files, "room.kyn"), "first");
    EXPECT_EQ(disk->looks(), looks) << "nothing noted, so no look";
  }

  struct Step {
    const char* what;
    std::function<void()> change;
    std::optional<std::string> contents;
  };
  const Step steps[] = {
      {"replaced by a rename",
       [&] {
         write("room.new", "other");
         fs::rename(dir_ / "room.new", dir_ / "room.kyn");
       },
       "other"},
      {"rewritten in place, same size, a later time",
       [&] {
         auto before = fs::last_write_time(dir_ / "room.kyn");
         std::ofstream(dir_ / "room.kyn", std::ios::binary) << "third";
         fs::last_write_time(dir_ / "room.kyn", before + std::chrono::seconds(1));
       },
       "third"},
      {"grown", [&] { std::ofstream(dir_ / "room.kyn", std::ios::app) << "!"; }, "third!"},
      {"removed", [&] { fs::remove(dir_ / "room.kyn"); }, std::nullopt},
      {"a folder now", [&] { fs::create_directory(dir_ / "room.kyn"); }, std::nullopt},
      {"a pipe now",
       [&] {
         fs::remove(dir_ / "room.kyn");
         ASSERT_EQ(::mkfifo((dir_ / "room.kyn").c_str(), 0600), 0);
       },
       std::nullopt},
      {"a file again",
       [&] {
         fs::remove(dir_ / "room.kyn");
         write("room.kyn", "fifth");
       },
       "fifth"},
      {"written through a link in another folder",
       [&] {
         fs::create_directory(dir_ / "other");
         fs::create_hard_link(dir_ / "room.kyn", dir_ / "other" / "link");
         std::ofstream(dir_ / "other" / "link", std::ios::binary | std::ios::in) << "s";
       },
       "sifth"},
      {"the folder replaced",
       [&] {
         fs::rename(dir_, old);
         fs::create_directory(dir_);
         write("room.kyn", "seventh");
       },
       "seventh"},
  };
  // Each change meets a copy that was opened since it was kept, so that a copy vouched for by
  // the change notes has to notice it.
  for (const Step& step : steps) {
    step.change();
    EXPECT_EQ(contentsOf(files, "room.kyn"), step.contents) << step.what;
    EXPECT_EQ(contentsOf(files, "room.kyn"), step.contents) << step.what << ", opened again";
    EXPECT_EQ(files.openCount(), 0) << step.what;
  }
  fs::remove_all(old);
}

TEST_F(FilesTest, AFileJustWrittenIsReadAgainAtItsNextOpen) {
  // Two writes within one tick of the file system's clock leave the same times; a file that
  // new is therefore not kept.
  auto disk = std::make_shared<PosixFileSystem>(dir_.string());
  Files files(disk);
  for (const char* contents : {"aaaa", "bbbb", "cccc"}) {
    write("sprite.hux", contents);
    EXPECT_EQ(contentsOf(files, "sprite.hux"), contents);
  }
  EXPECT_EQ(disk->diskReads(), 3u);
}

TEST_F(FilesTest, ReusesTheLowestFreeHandleUpToTheOpenLimit) {
  write("f", "x");
  Files files(std::make_shared<PosixFileSystem>(dir_.string()));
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
    Files files(std::make_shared<PosixFileSystem>(dir_.string()));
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
