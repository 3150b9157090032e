// The game's demo options on their way in and out: a recording gets its end line however the
// program ends, and a demo that cannot be played is refused with one line naming its file and
// line before anything runs.

#include "program/demo_session.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/demo/script.h"
#include "platform/headless/headless_host.h"
#include "program/program.h"
#include "tests/support/small_disk.h"

namespace hux {
namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void writeFile(const fs::path& p, const std::string& text) {
  std::ofstream(p) << text;
}

class Session : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test runs as a process of its own, beside the others.
    dir_ = fs::path(::testing::TempDir()) /
           ("demo_session_" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path dir_;
};

TEST_F(Session, ARecordingIsEndedOnEveryWayOut) {
  // A data folder without the hero's sprite set ends the game after the intro, as a fatal error.
  const fs::path broken = dir_ / "broken";
  fs::copy(HUX_DATA_DIR, broken);
  fs::remove(broken / "huxler3.hux");
  struct Case {
    const char* name;
    fs::path data;
    const char* script;
    int exitCode;
  };
  const Case cases[] = {
      {"closed", HUX_DATA_DIR, "1000 tap space\n1500 press right\n2000 quit\n", 0},
      {"fatal", broken, "1000 tap space\n2000 tap space\n3000 tap space\n", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DemoOptions options;
    options.record = (dir_ / (std::string(c.name) + ".demo")).string();
    options.state = (dir_ / (std::string(c.name) + ".json")).string();
    DemoSession session(options);
    HeadlessHost host(HeadlessHost::Options{.stopAt = 60'000 * kNsPerMs, .echoText = false});
    for (const InputEvent& e : demo::parseScript(c.script, Game::kVersion).events) {
      host.schedule(e);
    }
    const PcConfig config =
        session.pcConfig({.fileSystem = std::make_shared<PosixFileSystem>(c.data.string())});
    Program program(session.wrap(host, config.startTime), config);
    EXPECT_EQ(session.run(program), c.exitCode);

    const demo::Script recorded = demo::parseScript(readFile(options.record), Game::kVersion);
    ASSERT_TRUE(recorded.end);
    EXPECT_EQ(*recorded.end, program.pc.now());
    EXPECT_NE(readFile(options.state).find("\"exitCode\":" + std::to_string(c.exitCode)),
              std::string::npos);
  }
}

TEST_F(Session, ADemoThatCannotBePlayedIsOneLineNamingFileAndLine) {
  struct Case {
    std::string text;
    const char* message;
    int exitCode;
  };
  const Case cases[] = {
      {"huxlerama-demo 1 0.1\n10 end\n",
       ":1: recorded by version 0.1 of the game, this is version ", 65},
      {"huxlerama-demo 9 1.0\n", ":1: format version 9, not 1", 65},
      {"clock 10:00:00.00\n5 press right\n6 pres right\n9 end\n", ":3: not press,", 65},
      {"\x01\x02\xff\n", ":1: not a time in milliseconds", 65},
      {"1 tap space\n2 tap space #" + std::string(1100, 'x') + "\n", ":2: a line over 1024 bytes",
       65},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const fs::path file = dir_ / ("bad" + std::to_string(i) + ".demo");
    writeFile(file, c.text);
    DemoOptions options;
    options.play = file.string();
    try {
      DemoSession session(options);
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const DemoError& e) {
      EXPECT_EQ(e.exitCode, c.exitCode) << c.text;
      EXPECT_EQ(e.message.rfind(file.string() + c.message, 0), 0u) << e.message;
      EXPECT_EQ(e.message.find('\n'), std::string::npos) << e.message;
    }
  }
  // Past the largest file a demo may be, wherever its lines are; without reading it all.
  const fs::path huge = dir_ / "huge.demo";
  writeFile(huge, "1 tap space\n");
  fs::resize_file(huge, fs::path::string_type::size_type{1} << 32);
  struct Unplayable {
    fs::path file;
    const char* message;
    int exitCode;
  };
  for (const Unplayable& c : {
           Unplayable{dir_ / "none.demo", ": cannot be read: No such file", 66},
           Unplayable{dir_, ": is a folder, not a file", 66},
           Unplayable{"/dev/zero", ": is not a regular file", 66},
           Unplayable{huge, ":2: the file goes on past 64 MiB", 65},
       }) {
    DemoOptions options;
    options.play = c.file.string();
    try {
      DemoSession session(options);
      ADD_FAILURE() << "accepted: " << c.file;
    } catch (const DemoError& e) {
      EXPECT_EQ(e.exitCode, c.exitCode) << c.file;
      EXPECT_EQ(e.message.rfind(c.file.string() + c.message, 0), 0u) << e.message;
    }
  }
}

TEST_F(Session, AStateThatCannotBeWrittenIsToldBeforeTheGame) {
  // One that can is left as it was until the game's end, and one made only to try it goes.
  const fs::path kept = dir_ / "kept.json", tried = dir_ / "tried.json";
  writeFile(kept, "{}\n");
  for (const fs::path& state : {kept, tried}) {
    DemoOptions options;
    options.state = state.string();
    DemoSession session(options);
  }
  EXPECT_EQ(readFile(kept), "{}\n");
  EXPECT_FALSE(fs::exists(tried));

  for (const fs::path& state : {dir_ / "no" / "such" / "folder.json", dir_}) {
    DemoOptions options;
    options.state = state.string();
    try {
      DemoSession session(options);
      ADD_FAILURE() << "accepted: " << state;
    } catch (const DemoError& e) {
      EXPECT_EQ(e.exitCode, DemoSession::kCannotWriteExit);
      EXPECT_EQ(e.message, state.string() + ": cannot be written");
    }
  }
}

// A game recorded onto a disk that fills up as it plays: told at once in one line, the game goes
// on to its own end, the exit code says so, and what was written replays.
TEST_F(Session, ARecordingThatCannotBeWrittenStopsAndTheGameGoesOn) {
  const fs::path disk = dir_ / "disk";
  const test::SmallDisk small(disk);
  if (!small.mounted()) GTEST_SKIP() << "cannot mount a small disk here: " << small.why();
  // Fill it, then give back one page: room for the first lines of the demo only.
  {
    std::ofstream filler(disk / "filler", std::ios::binary);
    const std::string page(4096, 'x');
    while (filler.write(page.data(), page.size()) && filler.flush()) {
    }
  }
  fs::resize_file(disk / "filler", fs::file_size(disk / "filler") - 4096);

  std::string script = "1000 tap space\n2000 tap space\n3000 tap space\n";
  for (int i = 0; i < 1000; ++i) {
    script += std::to_string(3300 + i * 8) + (i % 2 ? " release right\n" : " press right\n");
  }
  script += "12000 quit\n";
  DemoOptions options;
  options.record = (disk / "full.demo").string();
  DemoSession session(options);
  HeadlessHost host(HeadlessHost::Options{.stopAt = 60'000 * kNsPerMs, .echoText = false});
  const demo::Script played = demo::parseScript(script, Game::kVersion);
  for (const InputEvent& e : played.events) host.schedule(e);
  const PcConfig config =
      session.pcConfig({.fileSystem = std::make_shared<PosixFileSystem>(HUX_DATA_DIR)});
  std::vector<std::string> shown;
  session.onNotice([&](const std::string& line) { shown.push_back(line); });
  Program program(session.wrap(host, config.startTime), config);
  ::testing::internal::CaptureStderr();
  const int code = session.run(program);
  const std::string told = ::testing::internal::GetCapturedStderr();

  EXPECT_EQ(code, DemoSession::kCannotCreateExit);
  EXPECT_EQ(told, "huxlerama: " + options.record +
                      ": cannot be written (No space left on device); the recording stops here, "
                      "the game goes on\n");
  EXPECT_EQ(shown, std::vector<std::string>{"Not recording: No space left on device"});
  // The game went on to the window's close.
  EXPECT_EQ(program.pc.now(), 12000 * kNsPerMs);
  // Whole lines only, every one as it was recorded: a demo that replays up to its last key.
  const std::string text = readFile(options.record);
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\n');
  const demo::Script recorded = demo::parseScript(text, Game::kVersion);
  EXPECT_FALSE(recorded.cutLine);
  EXPECT_FALSE(recorded.end);
  ASSERT_GT(recorded.events.size(), 4u);
  ASSERT_LT(recorded.events.size(), played.events.size());
  for (std::size_t i = 0; i < recorded.events.size(); ++i) {
    EXPECT_EQ(recorded.events[i].key, played.events[i].key) << i;
    EXPECT_EQ(recorded.events[i].kind, played.events[i].kind) << i;
  }
  EXPECT_EQ(demo::replayEnd(recorded), recorded.events.back().at);
}

TEST_F(Session, ARecordingWithNoRoomForItsFirstLinesIsNotCreated) {
  DemoOptions options;
  options.record = "/dev/full";
  DemoSession session(options);
  HeadlessHost host(HeadlessHost::Options{.echoText = false});
  try {
    session.wrap(host, TimeOfDay{});
    ADD_FAILURE() << "a recording began on a full disk";
  } catch (const DemoError& e) {
    EXPECT_EQ(e.exitCode, DemoSession::kCannotCreateExit);
  }
}

// A hand-written script without an end line plays on after its last key, until the program
// ends or the host's time limit, in the window as in huxsim.
TEST_F(Session, AScriptWithoutAnEndPlaysOnPastItsLastKey) {
  const fs::path file = dir_ / "hand.script";
  writeFile(file, "1000 tap space\n2000 tap space\n");
  DemoOptions options;
  options.play = file.string();
  DemoSession session(options);
  HeadlessHost host(HeadlessHost::Options{.stopAt = 9000 * kNsPerMs, .echoText = false});
  const PcConfig config =
      session.pcConfig({.fileSystem = std::make_shared<PosixFileSystem>(HUX_DATA_DIR)});
  Program program(session.wrap(host, config.startTime), config);
  EXPECT_EQ(session.run(program), 0);
  EXPECT_GT(program.pc.now(), 8900 * kNsPerMs);
}

}  // namespace
}  // namespace hux
