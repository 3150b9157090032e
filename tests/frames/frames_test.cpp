// What a player sees: the screen at chosen moments of play compared with golden pictures, and
// the order and colours of the pictures and fades of the program's flow.
//
// When the art or the drawing changes on purpose, write the goldens again with
//   cmake --build build --target update-goldens
// and look at the changed pictures in tests/frames/golden/ before committing them.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/demo/script.h"
#include "program/headless_game.h"
#include "tests/frames/screen_png.h"

namespace hux {
namespace {

namespace fs = std::filesystem;
using test::RgbPicture;

// Past the three intro pictures: room 1 is being played from about 3 s on.
constexpr const char* kIntro = "1000 tap space\n2000 tap space\n3000 tap space\n";

std::string taps(int firstMs, int everyMs, int count, const std::string& key) {
  std::string s;
  for (int i = 0; i < count; ++i) s += std::to_string(firstMs + i * everyMs) + " tap " + key + "\n";
  return s;
}

// The hero stands in the bomb creature's way until it has taken every life.
std::string standAndDie() {
  return std::string(kIntro) + taps(3100, 40, 13, "right");
}

std::string winScript() {
  std::ifstream in(HUX_WIN_SCRIPT);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct Play {
  std::string script;
  std::vector<std::int32_t> random{0};
  std::int64_t untilMs = 60'000;
  // Called before each frame of play, to put the world into a state play cannot reach soon.
  std::function<void(HeadlessGame&)> beforeFrame;
  std::function<void(HeadlessGame&)> afterFrame;
};

// Plays as huxsim does (its clock starts at noon) and calls `shown` with every frame shown.
void play(const Play& p, const std::function<void(const Frame&)>& shown,
          const std::function<void(HeadlessGame&, const Frame&)>& shownWithGame = nullptr) {
  HeadlessGame m(
      {.display = true, .audio = true, .stopAt = p.untilMs * kNsPerMs},
      {.fileSystem = std::make_shared<PosixFileSystem>(HUX_DATA_DIR), .startTime = {12, 0, 0, 0}});
  m.runtime.setRandomDraws(p.random);
  for (const InputEvent& e : demo::parseScript(p.script, Game::kVersion).events) m.host.schedule(e);
  if (p.beforeFrame) m.game.beforeFrame = [&] { p.beforeFrame(m); };
  if (p.afterFrame) m.game.afterFrame = [&] { p.afterFrame(m); };
  m.host.onPresent([&](const Frame& f) {
    if (shown) shown(f);
    if (shownWithGame) shownWithGame(m, f);
  });
  try {
    m.program.run();
  } catch (const HostStop&) {
  }
}

// The frames on the monitor at each of `momentsMs` (ascending): the last one shown by then.
std::vector<Frame> framesAt(const Play& p, const std::vector<std::int64_t>& momentsMs) {
  std::vector<Frame> shots;
  Frame last;
  play(p, [&](const Frame& f) {
    while (shots.size() < momentsMs.size() && f.at > momentsMs[shots.size()] * kNsPerMs) {
      shots.push_back(last);
    }
    last = f;
  });
  while (shots.size() < momentsMs.size()) shots.push_back(last);
  return shots;
}

bool updatingGoldens() {
  const char* v = std::getenv("HUX_UPDATE_GOLDENS");
  return v && *v && std::string(v) != "0";
}

// Compares the frame with tests/frames/golden/NAME.png; on a difference writes what was shown
// and a picture of the difference beside the test and says where they are.
void expectLooksLike(const Frame& frame, const std::string& name) {
  SCOPED_TRACE(name);
  RgbPicture actual = test::pictureOf(frame);
  fs::path golden = fs::path(HUX_GOLDEN_DIR) / (name + ".png");
  if (updatingGoldens()) {
    ASSERT_TRUE(test::writePng(golden.string(), actual)) << "cannot write " << golden;
    return;
  }
  RgbPicture expected;
  ASSERT_TRUE(test::readPng(golden.string(), expected))
      << "no golden " << golden << ": write it with cmake --build build --target update-goldens";
  test::PictureDiff d = test::diffPictures(actual, expected);
  if (d.differing == 0) return;
  fs::path out = fs::path(HUX_FRAMES_OUT_DIR);
  fs::create_directories(out);
  fs::path shownPng = out / (name + ".actual.png");
  fs::path diffPng = out / (name + ".diff.png");
  test::writePng(shownPng.string(), actual);
  test::writePng(diffPng.string(), d.picture);
  ADD_FAILURE() << d.differing << " pixels differ from " << golden << " within x " << d.left << ".."
                << d.right << ", y " << d.top << ".." << d.bottom << "\n  shown: " << shownPng
                << "\n  difference (red): " << diffPng;
}

TEST(Frames, TheWinningGame) {
  struct Moment {
    std::int64_t ms;
    const char* name;
  } moments[] = {
      {500, "win-title"},
      {1500, "win-intro2"},
      {2500, "win-intro3"},
      {3500, "win-room01"},
      {9000, "win-room04"},
      {20000, "win-room09"},
      {34000, "win-room15"},
      // After the climb out: room 15 fading out, the win picture fading in and shown, and the
      // question, the last picture before the "y".
      {38000, "win-fade-out"},
      {41000, "win-fade-in"},
      {42950, "win-picture"},
      {60000, "win-question"},
  };
  std::vector<std::int64_t> ms;
  for (const Moment& m : moments) ms.push_back(m.ms);
  std::vector<Frame> shots = framesAt({.script = winScript()}, ms);
  for (std::size_t i = 0; i < shots.size(); ++i) expectLooksLike(shots[i], moments[i].name);
}

TEST(Frames, ScenesOfPlay) {
  struct Scene {
    const char* name;
    Play play;
    std::int64_t ms;
  } scenes[] = {
      // A draw above 990 in every frame: the train runs through room 1 from the first frame.
      {"train", {.script = kIntro, .random = {995}}, 3580},
      {"crawling", {.script = std::string(kIntro) + "3300 tap end\n"}, 3600},
      {"bomb-thrown", {.script = std::string(kIntro) + "3300 tap insert\n"}, 3500},
      {"bomb-blast", {.script = std::string(kIntro) + "3300 tap insert\n"}, 4100},
      {"lives-5", {.script = kIntro}, 3500},
      // The hero on 0 lives still plays: the row is empty.
      {"lives-0", {.script = standAndDie()}, 5805},
      // The row runs off the right edge: the 27th icon starts at x 314 and is cut there.
      {"lives-27",
       {.script = kIntro, .beforeFrame = [](HeadlessGame& m) { m.game.world.hero.lives = 27; }},
       3500},
  };
  for (const Scene& s : scenes) {
    Play p = s.play;
    p.untilMs = s.ms + 100;
    expectLooksLike(framesAt(p, {s.ms}).at(0), s.name);
  }
}

// huxsim writes its screen the way the goldens are written.
TEST(Frames, HuxsimWritesTheScreenShown) {
  if (updatingGoldens()) GTEST_SKIP() << "the goldens come from the tests above";
  fs::path out = fs::path(HUX_FRAMES_OUT_DIR);
  fs::create_directories(out);
  fs::path png = out / "huxsim-room09.png";
  std::string cmd = std::string(HUXSIM) +
                    " --data '" HUX_DATA_DIR "' --script '" HUX_WIN_SCRIPT
                    "' --random 0 --until-ms 20000 --screen '" +
                    png.string() + "' > /dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  RgbPicture fromHuxsim, golden;
  ASSERT_TRUE(test::readPng(png.string(), fromHuxsim));
  ASSERT_TRUE(test::readPng(HUX_GOLDEN_DIR "/win-room09.png", golden));
  EXPECT_EQ(test::diffPictures(fromHuxsim, golden).differing, 0);
}

// The program's flow as the monitor showed it, one token for each run of frames: the picture
// ("play" while a room is played, else a letter for each new picture, in order of appearance)
// and its colours ("black", "master", "half" for a palette caught half uploaded, and
// "fade-out" or "fade-in" with the number of steps for frames in masterPalette scaled down).
// The steps of a fade must run one way only. Every upload shows its first half a retrace before
// its second; those frames are left out.
std::vector<std::string> flowOf(const Play& p) {
  std::vector<std::string> tokens;
  std::vector<std::array<std::uint8_t, 320 * 200>> pictures;
  bool playing = false;
  Play withFlag = p;
  withFlag.beforeFrame = [&](HeadlessGame&) { playing = true; };
  withFlag.afterFrame = [&](HeadlessGame& m) { playing = !m.game.world.roomDone; };
  std::string lastPicture, lastColours;
  int lastLevel = -1, steps = 0;
  auto flush = [&] {
    if (lastPicture.empty()) return;
    std::string colours = lastColours;
    if (colours == "fade-out" || colours == "fade-in") colours += " " + std::to_string(steps);
    tokens.push_back(lastPicture + " " + colours);
  };
  play(withFlag, nullptr, [&](HeadlessGame& m, const Frame& f) {
    const Palette& master = m.display.masterPalette;
    std::string picture = "play";
    if (!playing) {
      std::size_t i = 0;
      while (i < pictures.size() && pictures[i] != f.pixels) ++i;
      if (i == pictures.size()) pictures.push_back(f.pixels);
      picture = std::string(1, static_cast<char>('A' + i));
    }
    Palette dac;
    std::copy(f.dac.begin(), f.dac.end(), dac.begin());
    std::string colours;
    int level = -1;
    if (dac == Palette{}) {
      colours = "black";
    } else if (dac == master) {
      colours = "master";
    } else {
      for (int l = 1; l < 64; ++l) {
        if (scaledPalette(master, static_cast<std::uint8_t>(l)) == dac) level = l;
      }
    }
    if (level > 0) {
      if (picture == lastPicture && lastLevel > 0) {
        std::string way = level < lastLevel ? "fade-out" : "fade-in";
        if (lastColours == "fade") lastColours = way;
        EXPECT_EQ(lastColours, way) << "a fade turned back at level " << level;
        lastLevel = level;
        ++steps;
        return;
      }
      colours = "fade";
    }
    if (colours.empty()) return;  // half uploaded
    if (picture == lastPicture && colours == lastColours) return;
    flush();
    lastPicture = picture;
    lastColours = colours;
    lastLevel = level;
    steps = 1;
  });
  flush();
  return tokens;
}

// The three intro pictures, each drawn while the palette is black and then shown in one step;
// the third stays up until the first room is drawn over it.
const std::vector<std::string> kIntroFlow = {"A black",  "B black", "B master", "C black",
                                             "C master", "D black", "D master", "play master"};

TEST(Flow, LosingEveryLifeFadesToTheQuestion) {
  std::vector<std::string> expected = kIntroFlow;
  // The room the hero died in fades out (64 levels, of which the first shows no change and the
  // last is black); the question is drawn while it is black and shown at once.
  expected.insert(expected.end(), {"E fade-out 62", "F black", "F master"});
  EXPECT_EQ(flowOf({.script = standAndDie() + "20000 tap y\n"}), expected);
}

TEST(Flow, WinningFadesOutAndInToTheWinPicture) {
  std::vector<std::string> expected = kIntroFlow;
  // The last room fades out, the win picture fades in; the space typed during the fade answers
  // it as soon as it is up, and the question follows with no fade, its palette already up.
  expected.insert(expected.end(), {"E fade-out 62", "F black", "F fade-in 62", "G master"});
  EXPECT_EQ(flowOf({.script = winScript()}), expected);
}

}  // namespace
}  // namespace hux
