// The settings file rewritten when the game ends: the window's values changed where and however
// the player wrote them and nothing else, and the player's file never lost, broken or shared.

#include "platform/sdl/settings_write.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/sdl/settings.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/small_disk.h"

namespace hux {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps "\r\n" as written, so comparisons are byte for byte. A file that cannot be
// opened gives an empty string, the same as an empty file.
std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Replaces whatever the file held. The temporary stream closes at the end of the statement, so the
// bytes are out before the caller's next line.
void writeFile(const fs::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
}

// Fixes the window at 1280 x 960, fullscreen, so that the cases differ only in their text. The
// reason for a refusal comes back through `why`.
std::string remembered(const std::string& text, std::string& why) {
  return withWindowRemembered(text, 1280, 960, true, why);
}

TEST(RememberWindow, ChangesTheValuesInPlaceInEveryFormTomlAllows) {
  const std::string keys = "[keys]\nup = [\"w\"]\n";
  struct Case {
    std::string text, want;
  };
  for (const Case& c : {
           // The second `width` belongs to [sound] and stays 5: a key counts only inside its own
           // table. The two missing keys go directly under the header, ahead of the player's own
           // lines.
           Case{"# mine\n[window]\nwidth = 640   # small\nscale = \"nearest\"\n\n[sound]\n"
                "volume = 20\nwidth = 5\n",
                "# mine\n[window]\nheight = 960\nfullscreen = true\nwidth = 1280   # small\n"
                "scale = \"nearest\"\n\n[sound]\nvolume = 20\nwidth = 5\n"},
           Case{"window = { width = 1024, height = 768 }\n" + keys,
                "window = { width = 1280, height = 960, fullscreen = true }\n" + keys},
           Case{"window = {}\n" + keys,
                "window = {width = 1280, height = 960, fullscreen = true}\n" + keys},
           Case{"window.width = 1280\n" + keys,
                "window.height = 960\nwindow.fullscreen = true\nwindow.width = 1280\n" + keys},
           Case{"[window]\n\"width\" = 1024\n'height' = 7\nfullscreen = false\n",
                "[window]\n\"width\" = 1280\n'height' = 960\nfullscreen = true\n"},
           Case{"[ \"window\" ]  # the window\nx = 3\n" + keys,
                "[ \"window\" ]  # the window\nwidth = 1280\nheight = 960\nfullscreen = true\nx = "
                "3\n" +
                    keys},
           Case{"[window]\r\nwidth = 1024\r\n",
                "[window]\r\nheight = 960\r\nfullscreen = true\r\n"
                "width = 1280\r\n"},
           Case{"[window]\nwidth = 1024 # \xc3\xa9\xc3\xa9 no\nname = \"\xc3\xa9\" ", ""},
           Case{"[sound]\nvolume = 20",
                "[sound]\nvolume = 20\n\n[window]\nwidth = 1280\nheight = 960\n"
                "fullscreen = true\n"},
           Case{"", "[window]\nwidth = 1280\nheight = 960\nfullscreen = true\n"},
       }) {
    SCOPED_TRACE(c.text);
    std::string why;
    const std::string after = remembered(c.text, why);
    EXPECT_EQ(why, "");
    if (!c.want.empty()) {
      EXPECT_EQ(after, c.want);
    }
    // Reads the result back, so a text that looks right but means something else to the parser
    // fails as well.
    const SettingsRead r = parseSettings(after, "f");
    // Some cases carry keys such as `x = 3`, so a complaint about an unknown setting is allowed
    // here. The streamed `problems[0]` is evaluated only when the check fails, and then there is
    // one to show.
    EXPECT_TRUE(r.problems.empty() || r.problems[0].find("no such setting") != std::string::npos)
        << r.problems[0];
    EXPECT_EQ(r.settings.window.width, 1280);
    EXPECT_EQ(r.settings.window.height, 960);
    EXPECT_TRUE(r.settings.window.fullscreen);
    // Twice is the same as once.
    EXPECT_EQ(remembered(after, why), after);
  }
  // The default text has to come through with no problem at all, without the allowance made for
  // the cases above.
  std::string why;
  const std::string defaults = remembered(defaultSettingsText(), why);
  EXPECT_EQ(why, "");
  EXPECT_TRUE(parseSettings(defaults, "f").problems.empty());
}

TEST(RememberWindow, LeavesAloneWhatItCannotChangeSafelyAndSaysWhy) {
  struct Case {
    const char* text;
    const char* why;
  };
  for (const Case& c : {
           Case{"window = 3\n", "window is not a table"},
           Case{"[[window]]\nwidth = 1\n", "window is not a table"},
           Case{"[window]\nwidth = = 3\n", "it does not parse (line 2: "},
           Case{"# caf\xe9\n[window]\n", "it does not parse (line 1: not UTF-8 text)"},
           // A width that is a table of its own cannot take a number in its place.
           Case{"[window.width]\nx = 1\n", "the new text would not"},
       }) {
    std::string why;
    // A refusal hands back the text it was given, so a caller that wrote the result anyway would
    // lose nothing.
    EXPECT_EQ(remembered(c.text, why), c.text);
    // `rfind` from position 0 can match only at the start, so this is a prefix test. The parser's
    // own wording after the prefix is left free.
    EXPECT_EQ(why.rfind(c.why, 0), 0u) << c.text << ": " << why;
    EXPECT_EQ(why.find('\n'), std::string::npos) << why;
  }
}

class SettingsFile : public ::testing::Test {
 protected:
  test::ScratchDir scratch_;
  // Members are initialised in the order they are declared, so `scratch_` must stay above `dir_`,
  // and `dir_` above `file_`.
  const fs::path dir_ = scratch_.path();
  const fs::path file_ = dir_ / "settings.toml";

  // Lists a folder so that a test can show no stray file was left in it. Sorted because a
  // directory iterator gives no fixed order.
  std::vector<std::string> namesInFolder(const fs::path& folder) const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(SettingsFile, AFileThatDoesNotParseOrIsNoFileIsNeverWritten) {
  const std::string broken = "[window]\nwidth = = 3\n[keys]\nup = [\"w\"]\n";
  writeFile(file_, broken);
  const std::string said = rememberWindow(file_.string(), 1280, 960, false);
  EXPECT_EQ(
      said.rfind(file_.string() + ": the window's size was not remembered: it does not parse", 0),
      0u)
      << said;
  EXPECT_EQ(readFile(file_), broken);

  fs::create_directory(dir_ / "folder.toml");
  EXPECT_NE(rememberWindow((dir_ / "folder.toml").string(), 1280, 960, false)
                .find("not remembered: it is not a regular file"),
            std::string::npos);
  // Told at the start too, as one problem, and no first-run file written over it.
  const SettingsRead r = readSettings((dir_ / "folder.toml").string());
  // An assertion that stops the test, because the next line indexes `problems[0]`.
  ASSERT_EQ(r.problems.size(), 1u);
  EXPECT_NE(r.problems[0].find("folder.toml:0: is a folder, not a file"), std::string::npos);
  EXPECT_TRUE(r.found);
  // Neither refusal nor the read left another file in the folder.
  EXPECT_EQ(namesInFolder(dir_), (std::vector<std::string>{"folder.toml", "settings.toml"}));
}

TEST_F(SettingsFile, ALinkIsFollowedAndItsTargetKeepsItsMode) {
  fs::create_directories(dir_ / "dotfiles");
  const fs::path target = dir_ / "dotfiles" / "huxlerama.toml";
  writeFile(target, "[window]\nwidth = 1024\n");
  ::chmod(target.c_str(), 0640);
  // A relative link resolves from the folder that holds it, here `dir_`, not from the working
  // directory.
  fs::create_symlink("dotfiles/huxlerama.toml", file_);

  EXPECT_EQ(rememberWindow(file_.string(), 1280, 960, false), "");
  // Renaming a new file over the link's own path would have left a plain file here and the target
  // unchanged.
  EXPECT_TRUE(fs::is_symlink(file_));
  EXPECT_EQ(readFile(target), "[window]\nheight = 960\nfullscreen = false\nwidth = 1280\n");
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  // The mask drops the file type bits and keeps the permissions. 0640 is not the usual mode of a
  // new file, so a replacement that did not copy the mode would show.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(namesInFolder(dir_ / "dotfiles"), std::vector<std::string>{"huxlerama.toml"});
  // The first run's file goes through a link too.
  fs::create_symlink("dotfiles/new.toml", dir_ / "new.toml");
  // The link's target does not exist yet, so the write has to create the file at the far end of a
  // dangling link.
  EXPECT_EQ(writeSettingsFile((dir_ / "new.toml").string(), "[sound]\n"), "");
  EXPECT_TRUE(fs::is_symlink(dir_ / "new.toml"));
  EXPECT_EQ(readFile(dir_ / "dotfiles" / "new.toml"), "[sound]\n");
}

// Games ending together each write a whole file of their own: the file is always one of them.
TEST_F(SettingsFile, GamesEndingTogetherNeverMixTheirFiles) {
  writeFile(file_, defaultSettingsText());
  std::vector<std::thread> games;
  for (int g = 0; g < 4; ++g) {
    // `g` is captured by value because the loop goes on changing it while the thread runs.
    games.emplace_back([this, g] {
      for (int i = 0; i < 50; ++i) {
        const std::string said = rememberWindow(file_.string(), 1000 + g, 700 + i, i % 2 == 0);
        EXPECT_EQ(said, "");
      }
    });
  }
  for (std::thread& t : games) t.join();
  const SettingsRead r = parseSettings(readFile(file_), "f");
  EXPECT_TRUE(r.problems.empty()) << r.problems[0];
  // The widths written are 1000 to 1003, one for each thread. Which thread finishes last is not
  // fixed, so only the lower bound is checked.
  EXPECT_GE(r.settings.window.width, 1000);
  EXPECT_EQ(namesInFolder(dir_), std::vector<std::string>{"settings.toml"});
}

// A disk too full for the new file: the old one stays as it was, and nothing is left behind.
TEST_F(SettingsFile, AFullDiskLeavesTheOldFile) {
  const fs::path disk = dir_ / "disk";
  const test::SmallDisk small(disk);
  if (!small.mounted()) GTEST_SKIP() << "cannot mount a small disk here: " << small.why();
  const fs::path file = disk / "settings.toml";
  const std::string text = defaultSettingsText();
  writeFile(file, text);
  {
    // The inner scope closes the filler before the settings are written, but the file itself stays
    // and keeps the disk full.
    std::ofstream filler(disk / "filler", std::ios::binary);
    const std::string page(4096, 'x');
    // Flushing after each page makes the full disk show here and end the loop, instead of leaving
    // the failure hidden in the stream's buffer.
    while (filler.write(page.data(), page.size()) && filler.flush()) {
    }
  }
  const std::string said = rememberWindow(file.string(), 1280, 960, true);
  EXPECT_NE(said.find("not remembered: cannot write"), std::string::npos) << said;
  EXPECT_NE(said.find("No space left on device"), std::string::npos) << said;
  EXPECT_EQ(readFile(file), text);
  // The filler is the test's own. A half-written new settings file would appear as a third name.
  EXPECT_EQ(namesInFolder(disk), (std::vector<std::string>{"filler", "settings.toml"}));
}

}  // namespace
}  // namespace hux
