// The program played through huxsim, the way a player plays it: scripts of key events at
// emulated times, judged by the state, trace and text huxsim reports.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "game/constants.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Past the three intro pictures: room 1 is being played from about 3 s on.
constexpr const char* kIntro = "1000 tap space\n2000 tap space\n3000 tap space\n";

struct Outcome {
  int exitCode = -1;
  json state;
  std::vector<json> trace;
  std::string output;
};

class Scenario : public ::testing::Test {
 protected:
  // A copy of the game's data to break.
  fs::path dataCopy() {
    fs::path d = dir_ / "data";
    fs::copy(HUX_DATA_DIR, d, fs::copy_options::recursive);
    return d;
  }

  Outcome play(const std::string& script, const std::vector<std::string>& args,
               const fs::path& data = HUX_DATA_DIR) {
    std::ofstream(dir_ / "script") << script;
    std::string cmd = std::string(HUXSIM) + " --data '" + data.string() + "' --script '" +
                      (dir_ / "script").string() + "' --state '" + (dir_ / "state.json").string() +
                      "' --trace '" + (dir_ / "trace.jsonl").string() + "'";
    for (const std::string& a : args) cmd += " " + a;
    cmd += " > '" + (dir_ / "out.txt").string() + "' 2>&1";
    int status = std::system(cmd.c_str());
    Outcome r;
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream out(dir_ / "out.txt");
    std::stringstream ss;
    ss << out.rdbuf();
    r.output = ss.str();
    std::ifstream state(dir_ / "state.json");
    if (state) r.state = json::parse(state);
    std::ifstream trace(dir_ / "trace.jsonl");
    for (std::string line; std::getline(trace, line);) r.trace.push_back(json::parse(line));
    return r;
  }

  hux::test::ScratchDir scratch_;
  const fs::path dir_ = scratch_.path();
};

std::string taps(int firstMs, int everyMs, int count, const std::string& key) {
  std::string s;
  for (int i = 0; i < count; ++i) s += std::to_string(firstMs + i * everyMs) + " tap " + key + "\n";
  return s;
}

// 28 steps of 10 take the hero from x 20 to the right edge. Set off as the bomb creature turns
// at its right end, he meets it head on and loses only one life to it on the way.
std::string walkToRoom2() {
  return std::string(kIntro) + taps(4500, 29, 28, "right");
}

TEST_F(Scenario, WalkingIntoRoom2AndBack) {
  // One step left from x 15 takes him back.
  Outcome r = play(walkToRoom2() + "5600 tap left\n", {"--random 0", "--until-ms 6300"});
  ASSERT_EQ(r.exitCode, 0) << r.output;
  bool enteredRoom2 = false;
  for (std::size_t i = 0; i + 1 < r.trace.size(); ++i) {
    if (r.trace[i]["room"] == 1 && r.trace[i + 1]["room"] == 2) {
      EXPECT_EQ(r.trace[i]["hero"]["x"], 15);
      EXPECT_TRUE(r.trace[i]["roomDone"]);
      enteredRoom2 = true;
    }
  }
  EXPECT_TRUE(enteredRoom2);
  EXPECT_EQ(r.state["currentRoom"], 1);
  EXPECT_EQ(r.state["hero"]["x"], 294);
}

TEST_F(Scenario, Room1EndsAtX10) {
  Outcome r =
      play(std::string(kIntro) + taps(3100, 40, 3, "left"), {"--random 0", "--until-ms 4000"});
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(r.state["currentRoom"], 1);
  EXPECT_EQ(r.state["hero"]["x"], 10);
}

TEST_F(Scenario, ClimbingRoom1sWayUpTakesItsPickup) {
  Outcome r = play(std::string(kIntro) + taps(3100, 40, 2, "right") + taps(3300, 40, 10, "up"),
                   {"--random 0", "--until-ms 4500"});
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(r.state["hero"]["x"], 40);
  EXPECT_EQ(r.state["hero"]["y"], 50);
  EXPECT_EQ(r.state["hero"]["lives"], 6);
  EXPECT_FALSE(r.state["rooms"][0]["props"][4]["active"]);
  bool pickupTone = false;
  for (const json& t : r.state["tones"]) {
    if (t["hz"] == 800) {
      EXPECT_NEAR(t["ms"].get<double>(), 7.0, 0.1);
      pickupTone = true;
    }
  }
  EXPECT_TRUE(pickupTone);
}

// The hero stands in the bomb creature's way until it has taken every life; the quit question
// follows the fade.
std::string standAndDie() {
  return std::string(kIntro) + taps(3100, 40, 13, "right");
}

TEST_F(Scenario, LosingEveryLifeAndPlayingAgain) {
  Outcome r = play(standAndDie() + "20000 tap n\n", {"--random 0", "--until-ms 21000"});
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_TRUE(r.state["exitCode"].is_null());
  // The new game: room 1, five lives, the hero back at his start.
  EXPECT_EQ(r.state["currentRoom"], 1);
  EXPECT_EQ(r.state["hero"]["lives"], 5);
  EXPECT_EQ(r.state["hero"]["x"], 20);
  bool died = false;
  for (const json& f : r.trace) died = died || f["hero"]["lives"] < 0;
  EXPECT_TRUE(died);
}

TEST_F(Scenario, LosingEveryLifeAndQuitting) {
  // Capital Y and Enter do not answer the question; "y" does.
  Outcome r = play(standAndDie() + "20000 tap Y\n20100 tap enter\n20200 tap y\n",
                   {"--random 0", "--until-ms 30000"});
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(r.state["exitCode"], 0);
  ASSERT_FALSE(r.state["textLines"].empty());
  EXPECT_EQ(r.state["textLines"].back(), hux::kFarewell);
  // The quit came from the "y": after its time, and within the moment it takes to read it.
  EXPECT_GE(r.state["timeMs"].get<double>(), 20200);
  EXPECT_LT(r.state["timeMs"].get<double>(), 20300);
}

TEST_F(Scenario, AMissingSpriteFileEndsTheGame) {
  fs::path data = dataCopy();
  fs::remove(data / "mouse.hux");
  // Room 2 has a mouse: the game ends when it first draws it.
  Outcome r = play(walkToRoom2(), {"--random 0", "--until-ms 6000"}, data);
  EXPECT_EQ(r.exitCode, 1) << r.output;
  ASSERT_FALSE(r.state["textLines"].empty());
  EXPECT_EQ(r.state["textLines"].back(), "File not found mouse.hux");
  EXPECT_EQ(r.state["currentRoom"], 2);
}

TEST_F(Scenario, AMissingBackgroundIsPlayedOver) {
  fs::path data = dataCopy();
  fs::remove(data / "rw6.kyn");
  Outcome r = play(kIntro, {"--random 0", "--until-ms 6000"}, data);
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_TRUE(r.state["exitCode"].is_null());
  EXPECT_GT(r.state["frames"].get<int>(), 50);
}

}  // namespace
