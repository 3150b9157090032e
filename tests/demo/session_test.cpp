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
    const char* text;
    const char* message;
    int exitCode;
  };
  const Case cases[] = {
      {"huxlerama-demo 1 0.1\n10 end\n",
       ":1: recorded by version 0.1 of the game, this is version ", 65},
      {"huxlerama-demo 9 1.0\n", ":1: format version 9, not 1", 65},
      {"clock 10:00:00.00\n5 press right\n6 pres right\n9 end\n", ":3: not press,", 65},
      {"\x01\x02\xff\n", ":1: not a time in milliseconds", 65},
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
  DemoOptions missing;
  missing.play = (dir_ / "none.demo").string();
  try {
    DemoSession session(missing);
    ADD_FAILURE() << "a missing demo was accepted";
  } catch (const DemoError& e) {
    EXPECT_EQ(e.exitCode, DemoSession::kNoDemoExit);
  }
}

}  // namespace
}  // namespace hux
