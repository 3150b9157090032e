// The machine's one clock: retraces, the tick, the time of day, the speaker and key delivery all
// follow from it.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/headless/headless_host.h"
#include "platform/pc/pc.h"
#include "platform/pc/timing.h"
#include "platform/runtime.h"

namespace hux {
namespace {

// What a program does to send a palette: two halves of 384 bytes, each begun in a retrace.
void uploadPalette(Pc& pc) {
  // The index is set once for both halves: the DAC moves on to the next colour after every third
  // byte, so the second 384 bytes (128 colours of 3) carry on at colour 128.
  pc.out(0x3C8, 0);
  pc.cli();
  for (int half = 0; half < 2; ++half) {
    // Bit 3 of the status port is the vertical retrace. The loop falls through at once if a pulse
    // is already on, so the halves land in separate retraces because sending 384 bytes takes
    // longer than the pulse lasts.
    while (!(pc.in(0x3DA) & 8)) {
    }
    // The values run 0 to 63 over and over, which fits the DAC's six bits. The last byte of either
    // half is 383 & 63 = 63, and the picture test below looks for it.
    for (int i = 0; i < 384; ++i) pc.out(0x3C9, static_cast<std::uint8_t>(i & 63));
  }
  pc.sti();
}

TEST(Clock, RetraceBitIsSetOnlyDuringTheSyncPulse) {
  HeadlessHost host;
  Pc pc(host);
  // Sample the status port every microsecond over two frames.
  EmuTime firstOn = -1, firstOff = -1, secondOn = -1;
  bool was = false;
  // The second pulse begins near 13.092 + 14.268 = 27.36 ms, inside this limit, and a third would
  // come near 41.6 ms, after it.
  while (pc.now() < 2 * timing::frameStart(1) + 100'000) {
    bool on = pc.in(0x3DA) & 8;
    // The conditional picks the variable to assign: the first rising edge goes to firstOn, a later
    // one to secondOn. A third edge would overwrite secondOn, so the loop has to end before it.
    if (on && !was) (firstOn < 0 ? firstOn : secondOn) = pc.now();
    if (!on && was && firstOff < 0) firstOff = pc.now();
    was = on;
    pc.out(0x80, 0);  // another port between reads, so the reads do not count as a spin
  }
  ASSERT_GE(firstOn, 0);
  ASSERT_GE(secondOn, 0);
  EXPECT_NEAR(static_cast<double>(firstOn), 13.092e6, 3e3);  // 412 lines into the frame
  // At about 31.78 us a line the pulse is two lines long and the whole frame 449. The 3 us of
  // tolerance cover an edge being noticed at the first sample after it.
  EXPECT_NEAR(static_cast<double>(firstOff - firstOn), 63.6e3, 3e3);
  EXPECT_NEAR(static_cast<double>(secondOn - firstOn), 14.268e6, 3e3);
}

TEST(Clock, HalfAPaletteOutlastsThePulseSoAnUploadSpansTwoRetraces) {
  HeadlessHost host;
  Pc pc(host);
  // This upload is not measured. It leaves the clock just past a half sent in a retrace, the same
  // point from which each upload in the loop below starts.
  uploadPalette(pc);
  std::uint64_t before = pc.retraces();
  EmuTime start = pc.now();
  uploadPalette(pc);
  EXPECT_EQ(pc.retraces() - before, 2u);
  // A loop of nothing but uploads runs at two retraces a frame: 35.04 a second.
  constexpr int kFrames = 350;
  // Counting starts at 1 because the upload checked above is already the first of the 350 timed
  // since `start`. At two frames of 14.268 ms each, they take about 10 seconds.
  for (int i = 1; i < kFrames; ++i) uploadPalette(pc);
  double seconds = static_cast<double>(pc.now() - start) / 1e9;
  EXPECT_NEAR(kFrames / seconds, 35.04, 0.35);
}

TEST(Clock, DacIndexMovesOnAfterEveryThirdByteAndKeepsSixBits) {
  HeadlessHost host;
  Pc pc(host);
  pc.out(0x3C8, 254);
  // Nine bytes make three colours: 254 gets 1, 2, 3, then 255 gets 4, 5 and 0xFF cut to 0x3F, then
  // colour 0 gets 7, 8, 9.
  for (std::uint8_t v : {1, 2, 3, 4, 5, 0xFF, 7, 8, 9}) pc.out(0x3C9, v);
  EXPECT_EQ(pc.dac()[254 * 3 + 0], 1);
  EXPECT_EQ(pc.dac()[255 * 3 + 2], 0x3F);
  EXPECT_EQ(pc.dac()[0 * 3 + 0], 7);  // the index wraps to colour 0
}

TEST(Clock, AStringOfPortWritesIsTheWritesOneByOne) {
  // Each run starts at `at` with the DAC's index at `index`, its table already holding the
  // bytes when `again`; a key comes at `keyAt`.
  struct Case {
    const char* what;
    std::uint16_t port;
    EmuTime at;
    std::uint8_t index;
    std::size_t count;
    // Zero means that no key is pressed.
    EmuTime keyAt = 0;
    bool again = false;
  } cases[] = {
      {"half a palette over the start of a picture", 0x3C9, timing::frameStart(4) - 100'000, 0,
       384},
      {"a whole palette from the retrace", 0x3C9, timing::vsyncStart(4), 0, 768},
      {"past the last colour to the first", 0x3C9, timing::frameStart(2) + 3'500, 250, 40},
      {"with a key arriving", 0x3C9, timing::frameStart(3), 7, 500,
       timing::frameStart(3) + 200'000},
      {"the same colours again", 0x3C9, timing::frameStart(3) + 17, 0, 768, 0, true},
      {"none", 0x3C9, timing::frameStart(3), 5, 0},
      {"another port", 0x3C8, timing::frameStart(3) - 2'000, 0, 10},
  };
  std::vector<std::uint8_t> bytes(768);
  // The product wraps at 256 and often passes 63, so the cut to six bits is compared as well: byte
  // 2 is 74, which the DAC keeps as 10.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 37);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The host has to be declared before the Pc, since members are initialised in order and `pc`
    // is built from `host`. Each run has its own pair, so the two clocks move independently.
    struct Run {
      HeadlessHost host;
      Pc pc{host};
      std::vector<Frame> frames;
    } one, string;
    for (Run* run : {&one, &string}) {
      if (c.keyAt) run->host.press(c.keyAt, keys::space);
      // The pointer is captured by value because the handler is still called after this loop has
      // ended and its variable is gone.
      run->host.onPresent([run](const Frame& f) { run->frames.push_back(f); });
      Registers r;
      r.ax = 0x0013;
      run->pc.int10(r);
      run->pc.advanceTo(c.at);
      run->pc.out(0x3C8, 0);
      // Loading the table costs emulated time too, but both runs pay the same, so they still reach
      // the compared writes at the same moment.
      if (c.again) {
        for (std::uint8_t b : bytes) run->pc.out(0x3C9, b);
      }
      run->pc.out(0x3C8, c.index);
    }
    for (std::size_t i = 0; i < c.count; ++i) one.pc.out(c.port, bytes[i]);
    string.pc.outs(c.port, bytes.data(), c.count);
    // Both runs go on to the same absolute time, far enough for the frames and the key that follow
    // the writes to be dealt with before the states are compared.
    for (Run* run : {&one, &string}) run->pc.advanceTo(c.at + 3 * timing::frameStart(1));
    PcState a, b;
    one.pc.save(a);
    string.pc.save(b);
    EXPECT_TRUE(a == b);
    // The sizes must agree before the loop below indexes both lists by the length of one.
    ASSERT_EQ(one.frames.size(), string.frames.size());
    for (std::size_t i = 0; i < one.frames.size(); ++i) {
      // The final state alone would not show a string of writes that was applied in one piece
      // across a frame start. The palette each picture was shown with does.
      EXPECT_EQ(one.frames[i].at, string.frames[i].at);
      EXPECT_EQ(one.frames[i].dac, string.frames[i].dac);
    }
  }
}

TEST(Clock, FramesAreShownOnlyWhenSomethingChanged) {
  HeadlessHost host;
  Pc pc(host);
  Registers r;
  r.ax = 0x0013;
  pc.int10(r);
  pc.advanceBy(20 * kNsPerMs);
  EXPECT_EQ(host.framesShown(), 1u);  // the first frame of the mode
  // About seven frames begin in this time, and none of them is shown, because neither the pixels
  // nor the palette changed.
  pc.advanceBy(100 * kNsPerMs);
  EXPECT_EQ(host.framesShown(), 1u);
  pc.segment(0xA000)[5] = 9;
  // Fifteen ms is a little more than one frame of 14.268 ms, so a frame start falls within it
  // wherever the clock stands.
  pc.advanceBy(15 * kNsPerMs);
  ASSERT_EQ(host.framesShown(), 2u);
  EXPECT_EQ(host.lastFrame()->pixels[5], 9);
  pc.out(0x3C8, 0);
  // One byte of the colour's three is enough to change the palette and bring a new picture.
  pc.out(0x3C9, 1);
  pc.advanceBy(15 * kNsPerMs);
  EXPECT_EQ(host.framesShown(), 3u);
  EXPECT_EQ(host.lastFrame()->dac[0], 1);
}

TEST(Clock, TheMonitorTakesItsPictureAsEachFrameBegins) {
  // A colour written at `at` is first shown in frame `shownIn`, from that frame's line 0 on:
  // written during the retrace it shows at once, after line 0 a frame later.
  struct Case {
    const char* when;
    EmuTime at;
    std::int64_t shownIn;
  } cases[] = {
      {"in the sync pulse", timing::vsyncStart(5) + 10'000, 6},
      {"in the blanking after the pulse", timing::vsyncEnd(5) + 500'000, 6},
      {"just before line 0", timing::frameStart(6) - 5'000, 6},
      {"just after line 0", timing::frameStart(6) + 1'000, 7},
      {"in the visible lines", timing::frameStart(6) + 6 * kNsPerMs, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.when);
    HeadlessHost host;
    Pc pc(host);
    Registers r;
    r.ax = 0x0013;
    pc.int10(r);
    EmuTime shownAt = -1;
    // Keeps the time of the first picture that has the new colour; -1 stands for not seen yet, and
    // later pictures do not overwrite it.
    host.onPresent([&](const Frame& f) {
      if (shownAt < 0 && f.dac[0] == 1) shownAt = f.at;
    });
    pc.advanceTo(c.at);
    pc.out(0x3C8, 0);
    pc.out(0x3C9, 1);
    pc.advanceTo(timing::frameStart(9));
    EXPECT_EQ(shownAt, timing::frameStart(c.shownIn));
  }

  // A whole upload: its first half shows in the frame after the retrace it began in, the whole
  // palette one frame later.
  HeadlessHost host;
  Pc pc(host);
  Registers r;
  r.ax = 0x0013;
  pc.int10(r);
  std::vector<Frame> frames;
  host.onPresent([&](const Frame& f) { frames.push_back(f); });
  pc.advanceTo(timing::frameStart(3));
  // Drops the mode's first picture and whatever else was shown before the upload, so that the
  // counts below are of the upload alone.
  frames.clear();
  uploadPalette(pc);
  // The upload begins in frame 3, so its halves go out in the retraces of frames 3 and 4 and show
  // in frames 4 and 5. Running on to frame 6 proves that no further picture follows.
  pc.advanceTo(timing::frameStart(6));
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0].at, timing::frameStart(4));
  EXPECT_EQ(frames[0].dac[383], 383 & 63);
  EXPECT_EQ(frames[0].dac[384], 0);
  EXPECT_EQ(frames[1].at, timing::frameStart(5));
  EXPECT_EQ(frames[1].dac[767], 383 & 63);
}

TEST(Clock, EachPictureCarriesTheBoxOfWhatChanged) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> pixels;  // (x, y) set to a new colour
    bool paletteChange;
    std::optional<ScreenRect> changed;  // nullopt: no picture at all
  } cases[] = {
      {"nothing", {}, false, std::nullopt},
      {"one pixel", {{17, 42}}, false, ScreenRect{17, 42, 1, 1}},
      {"a box from two corners", {{300, 5}, {2, 150}}, false, ScreenRect{2, 5, 299, 146}},
      {"the first and last pixels", {{0, 0}, {319, 199}}, false, ScreenRect{0, 0, 320, 200}},
      {"a pixel put back as it was", {{60, 60}, {60, 60}}, false, std::nullopt},
      {"a colour", {}, true, ScreenRect{0, 0, 320, 200}},
      {"a colour and a pixel", {{5, 5}}, true, ScreenRect{0, 0, 320, 200}},
  };
  // A program that tells its writes has only the rows it wrote compared, with the same boxes.
  for (bool told : {false, true})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (told ? ", told" : ""));
      HeadlessHost host;
      Pc pc(host);
      if (told) pc.writesTold();
      Registers r;
      r.ax = 0x0013;
      pc.int10(r);
      std::uint8_t* vram = pc.segment(0xA000);
      // The fill is not reported through wroteAt even in the told run. The first picture after a
      // mode set covers the whole screen all the same.
      std::fill_n(vram, 320 * 200, std::uint8_t{3});
      pc.advanceBy(20 * kNsPerMs);
      EXPECT_EQ(host.lastChanged(), (ScreenRect{0, 0, 320, 200})) << "a mode's first picture";
      std::uint64_t shown = host.framesShown();
      for (auto [x, y] : c.pixels) {
        // Flipping the low bit turns 3 into 2, and a second flip of the same pixel restores 3.
        // That pixel was written twice and reported twice, yet counts as unchanged.
        vram[y * 320 + x] ^= 1;
        pc.wroteAt(&vram[y * 320 + x], 1);
      }
      if (c.paletteChange) {
        pc.out(0x3C8, 9);
        pc.out(0x3C9, 40);
      }
      pc.advanceBy(20 * kNsPerMs);
      // With no picture expected, the optional is empty and must not be dereferenced below, and
      // lastChanged() would still describe the mode's first picture.
      if (!c.changed) {
        EXPECT_EQ(host.framesShown(), shown);
        continue;
      }
      ASSERT_EQ(host.framesShown(), shown + 1);
      EXPECT_EQ(host.lastChanged(), *c.changed);
      EXPECT_TRUE(std::equal(vram, vram + 320 * 200, host.lastFrame()->pixels.begin()));
    }
}

TEST(Clock, ModeSetClearsTheFrameBufferAndTextModeShowsNothing) {
  HeadlessHost host;
  Pc pc(host);
  Registers r;
  r.ax = 0x0013;
  pc.int10(r);
  // The segment and frameBuffer() are two views of the same memory, so the byte put here is the
  // one looked for after the mode set.
  pc.segment(0xA000)[100] = 7;
  r.ax = 0x0003;
  pc.int10(r);
  EXPECT_EQ(pc.frameBuffer()[100], 0);
  EXPECT_EQ(host.mode(), 0x03);
  // No time was advanced while mode 13h was on, so the count of zero covers both modes.
  pc.advanceBy(50 * kNsPerMs);
  EXPECT_EQ(host.framesShown(), 0u);
}

TEST(Clock, DisplayCombinationAnswersOnlyWithADisplay) {
  for (bool display : {true, false}) {
    HeadlessHost host({.display = display});
    Pc pc(host);
    Registers r;
    // AL starts at 0, so a 0x1A found there afterwards was put there by the call.
    r.ax = 0x1A00;
    pc.int10(r);
    EXPECT_EQ(r.al() == 0x1A, display);
  }
}

TEST(Clock, TickCountRunsAt18Point2HertzAndAPollWaitsForTheNextTick) {
  HeadlessHost host;
  Pc pc(host);
  std::uint32_t first = pc.biosTickCount();
  pc.advanceBy(10'000 * kNsPerMs);
  std::uint32_t later = pc.biosTickCount();
  // Ten seconds at 18.2065 ticks a second. The count is in whole ticks, so it may be off by up to
  // one.
  EXPECT_NEAR(static_cast<double>(later - first), 182.065, 1.0);
  // A program that spins on the count is let through at the very moment the count moves on.
  std::uint32_t now = pc.biosTickCount();
  // Nothing in the body advances the clock: the polling itself has to, or the loop would not end.
  while (pc.biosTickCount() == now) {
  }
  EXPECT_EQ(pc.now(), timing::tickStart(timing::ticksIn(pc.now())));
}

TEST(Clock, TimeOfDayComesFromTheTickCountInStepsOfAboutFiveHundredths) {
  HeadlessHost host;
  Pc pc(host, {.startTime = {12, 0, 0, 0}});
  TimeOfDay t = pc.timeOfDay();
  EXPECT_EQ(t.hours, 12);
  EXPECT_EQ(t.minutes, 0);
  EXPECT_EQ(t.seconds, 0);
  EXPECT_EQ(t.hundredths, 0);
  // Readings within one tick agree; the next tick is 5 or 6 hundredths on.
  pc.advanceBy(50 * kNsPerMs);
  EXPECT_EQ(pc.timeOfDay().hundredths, 0);
  pc.advanceBy(10 * kNsPerMs);
  EXPECT_EQ(pc.timeOfDay().hundredths, 5);
  Registers r;
  r.setAh(0x2C);
  pc.int21(r);
  // The DOS call packs hours and minutes into CX and seconds and hundredths into DX, so
  // 12:00:00.05 reads as 0x0C00 and 0x0005.
  EXPECT_EQ(r.cx, 0x0C00);
  EXPECT_EQ(r.dx, 0x0005);
}

TEST(Clock, AReadingAtOnceGivesTheTimeOfTheFirstTickFromTheStartTime) {
  struct Case {
    TimeOfDay start, read;
  } cases[] = {
      {{12, 0, 0, 0}, {12, 0, 0, 0}},  // a tick falls in this hundredth
      {{12, 0, 0, 1}, {12, 0, 0, 5}},
      {{23, 59, 59, 97}, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    HeadlessHost host;
    Pc pc(host, {.startTime = c.start});
    TimeOfDay t = pc.timeOfDay();
    // The extra parentheses keep the macro from taking the commas inside the braces as separators
    // of its arguments.
    EXPECT_EQ((std::array{t.hours, t.minutes, t.seconds, t.hundredths}),
              (std::array{c.read.hours, c.read.minutes, c.read.seconds, c.read.hundredths}))
        << int{c.start.hundredths};
  }
}

TEST(Clock, TickCountGoesBackToZeroAtMidnight) {
  HeadlessHost host;
  Pc pc(host, {.startTime = {23, 59, 59, 90}});
  // The start is 100 ms, or about 1.8 ticks, before midnight. It is taken up to the next tick,
  // which is the last of the day, and the 60 ms below then cross midnight.
  EXPECT_EQ(pc.ticksAt(0), timing::kTicksPerDay - 1);
  pc.advanceBy(60 * kNsPerMs);
  EXPECT_EQ(pc.biosTickCount(), 0u);
  EXPECT_EQ(pc.timeOfDay().hours, 0);
}

TEST(Clock, ToneCarriesItsEmulatedTime) {
  HeadlessHost host;
  Pc pc(host);
  Runtime rt(pc);
  pc.advanceBy(5 * kNsPerMs);
  rt.toneOn(800);
  rt.delay(7);
  rt.toneOff();
  ASSERT_EQ(host.tones().size(), 1u);
  const Tone& tone = host.tones()[0];
  EXPECT_EQ(tone.hz, 800u);
  // The times are in nanoseconds, and the 10 us of slack leave room for the time that the calls
  // themselves may take.
  EXPECT_NEAR(static_cast<double>(tone.start), 5e6, 1e4);
  EXPECT_NEAR(static_cast<double>(tone.length), 7e6, 1e4);
}

TEST(Clock, KeysArriveAtTheirTimesAndWaitWhileInterruptsAreOff) {
  HeadlessHost host;
  host.press(30 * kNsPerMs, keys::space);
  Pc pc(host);
  Runtime rt(pc);
  EXPECT_FALSE(rt.keyWaiting());
  pc.cli();
  // The key's time, 30 ms, passes while interrupts are off. It is held back and not lost, since it
  // is there as soon as they are on again.
  pc.advanceBy(40 * kNsPerMs);
  EXPECT_FALSE(pc.keyboard().hasKey());
  pc.sti();
  EXPECT_TRUE(rt.keyWaiting());
  EXPECT_EQ(rt.readKey(), ' ');
}

TEST(Clock, BiosReadWaitsForTheKeyAndReturnsBothCodes) {
  HeadlessHost host;
  host.press(1'000 * kNsPerMs, keys::up);
  Pc pc(host);
  Registers r;
  // Nothing else here advances the clock, so the wait inside the call has to carry it to the
  // moment of the key, and no further.
  pc.int16(r);
  EXPECT_EQ(r.ax, 0x4800);
  EXPECT_EQ(pc.now(), 1'000 * kNsPerMs);
}

TEST(Clock, TheShiftFlagsCallReportsTheInsertState) {
  HeadlessHost host;
  host.press(10 * kNsPerMs, keys::insert);
  host.press(20 * kNsPerMs, keys::leftShift);
  host.release(30 * kNsPerMs, keys::insert);
  host.tap(40 * kNsPerMs, keys::insert);
  Pc pc(host);
  // The clock runs forward, so the calls below must ask for their times in rising order.
  auto flagsAt = [&](std::int64_t msAt) {
    pc.advanceTo(msAt * kNsPerMs);
    Registers r;
    r.setAh(0x02);
    pc.int16(r);
    return r.al();
  };
  EXPECT_EQ(flagsAt(5), 0x00);
  EXPECT_EQ(flagsAt(15), 0x80);
  // Bit 7 is the insert state and bit 1 the left Shift, which is not released in this test and so
  // remains in the last answer.
  EXPECT_EQ(flagsAt(25), 0x82);
  EXPECT_EQ(flagsAt(35), 0x82) << "the state stays after the release";
  EXPECT_EQ(flagsAt(100), 0x02) << "the next press turns it off";
}

TEST(Clock, ClosingTheWindowEndsTheProgramWithCodeZero) {
  HeadlessHost host;
  host.quit(10 * kNsPerMs);
  Pc pc(host);
  try {
    pc.advanceBy(20 * kNsPerMs);
    FAIL() << "the program went on";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.code, 0);
  }
}

TEST(Clock, TheExitHandlerCanBeReplaced) {
  HeadlessHost host;
  Pc pc(host);
  int seen = -1;
  struct Stop {};
  pc.setExitHandler([&](int code) {
    // The code is stored before the throw, which leaves exit() by way of a type that nothing else
    // uses.
    seen = code;
    throw Stop{};
  });
  EXPECT_THROW(pc.exit(3), Stop);
  EXPECT_EQ(seen, 3);
}

TEST(Clock, TheHeadlessHostStopsAtItsLimit) {
  HeadlessHost host({.stopAt = 500 * kNsPerMs});
  Pc pc(host);
  try {
    // Ten seconds are asked for, but the stop comes from within this call, at exactly half a
    // second.
    pc.advanceBy(10'000 * kNsPerMs);
    FAIL();
  } catch (const HostStop& s) {
    EXPECT_EQ(s.at, 500 * kNsPerMs);
  }
}

}  // namespace
}  // namespace hux
