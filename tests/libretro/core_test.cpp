// The core as a frontend meets it, loaded from its file: what it tells the frontend, and the game
// it plays, picture for picture and sample for sample the game huxsim plays given the same keys
// at the same frames.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "platform/pc/file_system.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/timing.h"
#include "program/headless_game.h"
#include "tests/libretro/frontend.h"

namespace hux {
namespace {

using test::Frontend;

// A control of the frontend going down or up before frame `frame`, and the PC key it stands for.
struct Step {
  std::int64_t frame;
  PcKey key;
  bool down;
};

// Past the three intro pictures into room 1, a walk to the right long enough for the keyboard to
// repeat, a bomb thrown and a climb.
const std::vector<Step> kPlay = {
    {70, keys::space, true},    {72, keys::space, false},  {140, keys::space, true},
    {143, keys::space, false},  {210, keys::space, true},  {211, keys::space, false},
    {250, keys::right, true},   {300, keys::right, false}, {320, keys::insert, true},
    {322, keys::insert, false}, {340, keys::up, true},     {345, keys::up, false},
};
const std::vector<std::int64_t> kShown = {69, 71, 141, 211, 215, 260, 290, 301, 325, 350, 400};

std::vector<std::uint32_t> rgb(const Frame& f) {
  std::vector<std::uint32_t> out(f.pixels.size());
  auto widen = [](std::uint8_t v) { return static_cast<std::uint32_t>((v << 2) | (v >> 4)); };
  for (std::size_t i = 0; i < out.size(); ++i) {
    const std::uint8_t* c = &f.dac[f.pixels[i] * 3u];
    out[i] = widen(c[0]) << 16 | widen(c[1]) << 8 | widen(c[2]);
  }
  return out;
}

// The game on the headless host with the steps' keys at the moments their frames begin: the
// picture the monitor shows after each frame of `shown`, and the tones.
struct Huxsim {
  std::map<std::int64_t, std::vector<std::uint32_t>> pictures;
  std::vector<Tone> tones;
};
Huxsim huxsim(const std::vector<Step>& steps, const std::vector<std::int64_t>& shown,
              std::int64_t frames) {
  HeadlessGame g({.stopAt = timing::frameStart(frames)},
                 {.fileSystem = std::make_shared<PosixFileSystem>(HUX_DATA_DIR)});
  for (const Step& s : steps) {
    g.host.schedule({s.down ? InputEvent::Kind::keyDown : InputEvent::Kind::keyUp, s.key,
                     timing::frameStart(s.frame)});
  }
  std::map<std::int64_t, Frame> last;
  g.host.onPresent([&](const Frame& f) {
    for (std::int64_t n : shown) {
      if (f.at <= timing::frameStart(n + 1)) last[n] = f;
    }
  });
  try {
    g.program.run();
  } catch (const HostStop&) {
  }
  Huxsim out;
  for (const auto& [n, f] : last) out.pictures[n] = rgb(f);
  out.tones = g.host.tones();
  return out;
}

// The same keys through one of the frontend's ways.
enum class Way { pad, keyboard, stick };

unsigned padId(PcKey key) {
  switch (key) {
    case keys::space:
      return RETRO_DEVICE_ID_JOYPAD_START;
    case keys::right:
      return RETRO_DEVICE_ID_JOYPAD_RIGHT;
    case keys::up:
      return RETRO_DEVICE_ID_JOYPAD_UP;
    case keys::insert:
      return RETRO_DEVICE_ID_JOYPAD_A;
    case keys::end:
      return RETRO_DEVICE_ID_JOYPAD_B;
    default:
      return key == keys::letter('y') ? RETRO_DEVICE_ID_JOYPAD_Y : RETRO_DEVICE_ID_JOYPAD_X;
  }
}

unsigned retroKey(PcKey key) {
  switch (key) {
    case keys::space:
      return RETROK_SPACE;
    case keys::right:
      return RETROK_RIGHT;
    case keys::up:
      return RETROK_UP;
    case keys::insert:
      return RETROK_INSERT;
    case keys::end:
      return RETROK_END;
    default:
      return key == keys::letter('y') ? RETROK_y : RETROK_n;
  }
}

void apply(Frontend& f, const Step& s, Way way) {
  const bool arrow = s.key == keys::right || s.key == keys::up;
  if (way == Way::keyboard) {
    f.key(retroKey(s.key), s.down);
  } else if (way == Way::stick && arrow) {
    const unsigned axis =
        s.key == keys::right ? RETRO_DEVICE_ID_ANALOG_X : RETRO_DEVICE_ID_ANALOG_Y;
    const std::int16_t push = s.key == keys::right ? 32767 : -32768;
    f.stick(axis, s.down ? push : 0);
  } else {
    f.hold(padId(s.key), s.down);
  }
}

// Runs the core `frames` frames with the steps' controls, keeping the pictures after `shown`.
std::map<std::int64_t, std::vector<std::uint32_t>> play(Frontend& f, const std::vector<Step>& steps,
                                                        const std::vector<std::int64_t>& shown,
                                                        std::int64_t frames, Way way) {
  std::map<std::int64_t, std::vector<std::uint32_t>> pictures;
  for (std::int64_t n = 0; n < frames; ++n) {
    for (const Step& s : steps) {
      if (s.frame == n) apply(f, s, way);
    }
    f.run();
    if (std::find(shown.begin(), shown.end(), n) != shown.end()) pictures[n] = f.picture;
  }
  return pictures;
}

TEST(Core, TellsTheFrontendItsPictureSoundAndControls) {
  Frontend f(HUX_CORE_PATH);
  EXPECT_TRUE(f.noGame);
  EXPECT_TRUE(f.xrgb8888);
  EXPECT_TRUE(f.keyboardCallback);
  EXPECT_STREQ(f.info.library_name, "Huxlerama");
  EXPECT_FALSE(f.info.need_fullpath);
  EXPECT_EQ(f.av.geometry.base_width, 320u);
  EXPECT_EQ(f.av.geometry.base_height, 200u);
  EXPECT_FLOAT_EQ(f.av.geometry.aspect_ratio, 4.0f / 3.0f);
  // The VGA's retrace rate, 25.175 MHz / (800 x 449).
  EXPECT_DOUBLE_EQ(f.av.timing.fps, 25'175'000.0 / (800.0 * 449.0));
  EXPECT_DOUBLE_EQ(f.av.timing.sample_rate, 48'000.0);
  // Every control that stands for a key is named for the remap menu; Select is the frontend's.
  std::map<unsigned, std::string> pad;
  for (const retro_input_descriptor& d : f.descriptors) {
    if (d.device == RETRO_DEVICE_JOYPAD) pad[d.id] = d.description;
  }
  EXPECT_EQ(pad.count(RETRO_DEVICE_ID_JOYPAD_SELECT), 0u);
  EXPECT_EQ(pad[RETRO_DEVICE_ID_JOYPAD_A], "Insert (throw the bomb)");
  EXPECT_EQ(pad[RETRO_DEVICE_ID_JOYPAD_B], "End (crawl on, off)");
  EXPECT_EQ(pad[RETRO_DEVICE_ID_JOYPAD_START], "Space (go on)");
  EXPECT_EQ(pad[RETRO_DEVICE_ID_JOYPAD_Y], "y (quit)");
  EXPECT_EQ(pad[RETRO_DEVICE_ID_JOYPAD_X], "n (play again)");
  EXPECT_EQ(pad.size(), 9u);
  EXPECT_EQ(pad[RETRO_DEVICE_ID_JOYPAD_UP], "Up (climb)");

  // Each retro_run polls once before it reads a control, and shows one whole picture.
  f.run(3);
  EXPECT_EQ(f.polls, 1);
  EXPECT_EQ(f.statesBeforePoll, 0);
  EXPECT_EQ(f.videoCalls, 1);
  EXPECT_EQ(f.width, 320u);
  EXPECT_EQ(f.height, 200u);
  EXPECT_GE(f.pitch, 320u * 4);
  // The title lines go to the frontend's log.
  ASSERT_FALSE(f.log.empty());
  EXPECT_EQ(f.log.front().rfind("Huxlerama ", 0), 0u);
}

class CoreWays : public testing::TestWithParam<Way> {};

TEST_P(CoreWays, ThePicturesAreHuxsimsAtTheSameFrames) {
  const std::int64_t frames = kShown.back() + 1;
  const Huxsim expected = huxsim(kPlay, kShown, frames);
  Frontend f(HUX_CORE_PATH);
  const auto pictures = play(f, kPlay, kShown, frames, GetParam());
  for (std::int64_t n : kShown) {
    ASSERT_EQ(expected.pictures.count(n), 1u) << n;
    EXPECT_TRUE(pictures.at(n) == expected.pictures.at(n)) << "after frame " << n;
  }
  // The play moved on: the intro, the room, the walk and the bomb are all different pictures.
  EXPECT_NE(pictures.at(69), pictures.at(141));
  EXPECT_NE(pictures.at(215), pictures.at(290));
  EXPECT_NE(pictures.at(301), pictures.at(325));
}

INSTANTIATE_TEST_SUITE_P(, CoreWays, testing::Values(Way::pad, Way::keyboard, Way::stick),
                         [](const auto& info) {
                           switch (info.param) {
                             case Way::pad:
                               return std::string("Pad");
                             case Way::keyboard:
                               return std::string("Keyboard");
                             default:
                               return std::string("Stick");
                           }
                         });

// The runs of sound that are not silence: first sample and length.
struct SoundRun {
  std::size_t first, length;
};
std::vector<SoundRun> soundRuns(const std::vector<std::int16_t>& s) {
  std::vector<SoundRun> runs;
  for (std::size_t i = 0; i < s.size();) {
    if (s[i] == 0) {
      ++i;
      continue;
    }
    std::size_t j = i;
    // A tone's wave may pass through 0 on an edge; silence is longer than a sample.
    while (j < s.size() && (s[j] != 0 || (j + 1 < s.size() && s[j + 1] != 0))) ++j;
    runs.push_back({i, j - i});
    i = j;
  }
  return runs;
}

std::size_t sampleAt(EmuTime t) {
  return static_cast<std::size_t>((t * 48'000 + 999'999'999) / 1'000'000'000);
}

TEST(Core, SoundsHuxsimsTonesToTheSampleWithNoneLostOverAMinute) {
  // A minute standing in room 1, where the trains come and go.
  const std::int64_t frames = 4206;
  const std::vector<Step> steps(kPlay.begin(), kPlay.begin() + 6);
  const Huxsim expected = huxsim(steps, {}, frames);
  ASSERT_GE(expected.tones.size(), 2u);
  Frontend f(HUX_CORE_PATH);
  play(f, steps, {}, frames, Way::pad);
  EXPECT_TRUE(f.channelsAlike);
  for (std::size_t n : f.soundPerRun) ASSERT_TRUE(n == 684 || n == 685) << n;
  // 48,000 samples a second over 4,206 frames of 1,007 / 70,086 s... exactly.
  EXPECT_EQ(f.sound.size(), static_cast<std::size_t>(frames * 689'664 / 1'007));

  const std::vector<SoundRun> runs = soundRuns(f.sound);
  ASSERT_EQ(runs.size(), expected.tones.size());
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const Tone& t = expected.tones[i];
    SCOPED_TRACE(testing::Message() << "tone " << i << " of " << t.hz << " Hz at " << t.start);
    EXPECT_EQ(runs[i].first, sampleAt(t.start));
    const std::size_t length = sampleAt(t.start + t.length) - sampleAt(t.start);
    EXPECT_NEAR(static_cast<double>(runs[i].length), static_cast<double>(length), 1.0);
    // The period, from the first rise of the wave to the last.
    std::vector<std::size_t> rises;
    for (std::size_t k = runs[i].first + 1; k < runs[i].first + runs[i].length; ++k) {
      if (f.sound[k - 1] < 0 && f.sound[k] >= 0) rises.push_back(k);
    }
    ASSERT_GE(rises.size(), 3u);
    const double period =
        static_cast<double>(rises.back() - rises.front()) / static_cast<double>(rises.size() - 1);
    EXPECT_NEAR(48'000.0 / period, t.hz, t.hz * 0.01);
  }
}

TEST(Core, TheAnswerYEndsTheProgramAndAsksTheFrontendToStop) {
  // Standing in room 1 the hero has lost his lives within the minute, and the question waits.
  std::vector<Step> steps(kPlay.begin(), kPlay.begin() + 6);
  steps.push_back({4206, keys::letter('y'), true});
  steps.push_back({4208, keys::letter('y'), false});
  Frontend f(HUX_CORE_PATH);
  play(f, steps, {}, 4206, Way::pad);
  EXPECT_FALSE(f.shutdown);
  play(f, steps, {}, 4206 + 150, Way::pad);
  EXPECT_TRUE(f.shutdown);
  EXPECT_EQ(f.log.back(), "Thank You! It was Huxlerama!");
  EXPECT_TRUE(std::all_of(f.picture.begin(), f.picture.end(), [](auto p) { return p == 0; }));
  // A frontend that goes on calling gets black frames and silence.
  f.run(2);
  EXPECT_EQ(f.videoCalls, 1);
  const auto samplesBefore = [](std::int64_t n) { return n * 689'664 / 1'007; };
  EXPECT_EQ(static_cast<std::int64_t>(f.soundPerRun.back()),
            samplesBefore(f.runs) - samplesBefore(f.runs - 1));
  EXPECT_TRUE(std::all_of(f.sound.end() - 1000, f.sound.end(), [](auto s) { return s == 0; }));
}

TEST(Core, ResetStartsAFreshGameAndUnloadingMidGameUnwindsIt) {
  Frontend f(HUX_CORE_PATH);
  const auto first = play(f, kPlay, {69, 215}, 216, Way::pad);
  f.reset();
  // The same frames again from the start, on a fresh PC.
  auto again = play(f, kPlay, {69, 215}, 216, Way::pad);
  EXPECT_TRUE(again.at(69) == first.at(69));
  EXPECT_TRUE(again.at(215) == first.at(215));
}

}  // namespace
}  // namespace hux

namespace hux {
namespace {

// The pad as the steps before frame `frame` left it.
void holdAsBefore(Frontend& f, const std::vector<Step>& steps, std::int64_t frame) {
  for (unsigned id = 0; id < 16; ++id) f.hold(id, false);
  for (const Step& s : steps) {
    if (s.frame < frame) apply(f, s, Way::pad);
  }
}

TEST(Core, AStateRestoredPlaysOnFrameForFrameAsTheRunItCameFrom) {
  const std::int64_t frames = 420;
  // In the intro before any key, after one, as the first room is drawn, while the hero walks
  // with Right held and while his bomb flies.
  const std::vector<std::int64_t> moments = {30, 100, 213, 262, 330};
  std::map<std::int64_t, std::vector<std::uint8_t>> states;
  std::map<std::int64_t, std::vector<std::uint32_t>> pictures;
  std::vector<std::int16_t> sound;
  {
    Frontend f(HUX_CORE_PATH);
    const std::size_t size = f.serializeSize();
    ASSERT_GT(size, 0u);
    for (std::int64_t n = 0; n < frames; ++n) {
      if (std::find(moments.begin(), moments.end(), n) != moments.end()) {
        ASSERT_EQ(f.serializeSize(), size);
        states[n].resize(size);
        ASSERT_TRUE(f.serialize(states[n].data(), size)) << n;
      }
      for (const Step& s : kPlay) {
        if (s.frame == n) apply(f, s, Way::pad);
      }
      f.run();
      pictures[n] = f.picture;
    }
    sound = f.sound;

    // Bytes that are no state change nothing.
    std::vector<std::uint8_t> junk(size, 0x5A);
    EXPECT_FALSE(f.unserialize(junk.data(), junk.size()));
    std::vector<std::uint8_t> cut = states.at(262);
    cut.resize(size / 2);
    EXPECT_FALSE(f.unserialize(cut.data(), cut.size()));
    f.run();
    EXPECT_TRUE(f.picture == pictures.at(frames - 1));
  }

  // Into a core loaded afresh, as after the frontend started again, and again into the same one.
  Frontend f(HUX_CORE_PATH);
  for (int pass = 0; pass < 2; ++pass) {
    for (std::int64_t k : moments) {
      SCOPED_TRACE(testing::Message() << "the state before frame " << k << ", pass " << pass);
      ASSERT_TRUE(f.unserialize(states.at(k).data(), states.at(k).size()));
      holdAsBefore(f, kPlay, k);
      f.sound.clear();
      for (std::int64_t n = k; n < frames; ++n) {
        for (const Step& s : kPlay) {
          if (s.frame == n) apply(f, s, Way::pad);
        }
        f.run();
        ASSERT_TRUE(f.picture == pictures.at(n)) << "after frame " << n;
      }
      const auto first = static_cast<std::size_t>(k * 689'664 / 1'007);
      EXPECT_TRUE(std::equal(f.sound.begin(), f.sound.end(), sound.begin() + first, sound.end()));
    }
  }
}

TEST(Core, AFirstStateTakenInPlayGoesBackToPowerOnAndPlaysItsKeysAgain) {
  // No state asked for before: no frame of play kept a snapshot.
  Frontend f(HUX_CORE_PATH);
  const std::int64_t at = 290, frames = 330;
  play(f, kPlay, {}, at, Way::pad);
  std::vector<std::uint8_t> state(f.serializeSize());
  ASSERT_TRUE(f.serialize(state.data(), state.size()));
  std::map<std::int64_t, std::vector<std::uint32_t>> pictures;
  for (std::int64_t n = at; n < frames; ++n) {
    for (const Step& s : kPlay) {
      if (s.frame == n) apply(f, s, Way::pad);
    }
    f.run();
    pictures[n] = f.picture;
  }
  ASSERT_TRUE(f.unserialize(state.data(), state.size()));
  holdAsBefore(f, kPlay, at);
  for (std::int64_t n = at; n < frames; ++n) {
    for (const Step& s : kPlay) {
      if (s.frame == n) apply(f, s, Way::pad);
    }
    f.run();
    ASSERT_TRUE(f.picture == pictures.at(n)) << "after frame " << n;
  }
}

}  // namespace
}  // namespace hux
