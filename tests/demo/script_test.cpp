// The script and demo language: what each line means, what is refused and where, and that what
// the recorder writes reads back as the same events.

#include "platform/demo/script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/pc/keyboard.h"

namespace hux::demo {
namespace {

using Kind = InputEvent::Kind;

// The version parseScript is told it runs under; a format line naming another one is refused.
constexpr const char* kVersion = "1.0";

// The parts of an event these tests look at. The defaulted comparison lets whole vectors be
// checked with one EXPECT_EQ.
struct Ev {
  Kind kind;
  PcKey key;
  EmuTime at;
  bool operator==(const Ev&) const = default;
};

// Lets a ScriptError through, so a line refused by mistake fails the test instead of looking like
// an empty script.
std::vector<Ev> eventsOf(const std::string& text) {
  std::vector<Ev> out;
  for (const InputEvent& e : parseScript(text, kVersion).events)
    out.push_back({e.kind, e.key, e.at});
  return out;
}

// For whole milliseconds only; times with a fraction are spelled out in nanoseconds below.
constexpr EmuTime ms(EmuTime v) {
  return v * kNsPerMs;
}

// Compares complete event lists, so a missing, extra or misplaced event fails. A tap stands for a
// press and a release 20 ms later: `1000 tap space` gives events at 1000 and 1020 ms. Key and
// modifier names are read whatever their case, but a single capital letter also brings Shift, and
// `Shift+Y` must still press Shift only once.
TEST(ScriptReader, ReadsEachKindOfLine) {
  const PcKey a = keys::letter('a'), y = keys::letter('y');
  struct Case {
    const char* line;
    std::vector<Ev> events;
  };
  const Case cases[] = {
      {"1000 tap space",
       {{Kind::keyDown, keys::space, ms(1000)}, {Kind::keyUp, keys::space, ms(1020)}}},
      {"5 press insert", {{Kind::keyDown, keys::insert, ms(5)}}},
      {"5 release END", {{Kind::keyUp, keys::end, ms(5)}}},
      // Exact times: up to six decimals of a millisecond, the nanoseconds.
      {"1234.567891 press a", {{Kind::keyDown, a, 1234'567'891}}},
      {"0.5 press a", {{Kind::keyDown, a, 500'000}}},
      {"7.000001 release a", {{Kind::keyUp, a, 7'000'001}}},
      // A capital is Shift and the letter; the modifiers go down first and up last.
      {"10 tap Y",
       {{Kind::keyDown, keys::leftShift, ms(10)},
        {Kind::keyDown, y, ms(10)},
        {Kind::keyUp, y, ms(30)},
        {Kind::keyUp, keys::leftShift, ms(30)}}},
      {"10 press ctrl+y", {{Kind::keyDown, keys::leftCtrl, ms(10)}, {Kind::keyDown, y, ms(10)}}},
      {"10 press alt+y", {{Kind::keyDown, keys::leftAlt, ms(10)}, {Kind::keyDown, y, ms(10)}}},
      {"10 press shift+y", {{Kind::keyDown, keys::leftShift, ms(10)}, {Kind::keyDown, y, ms(10)}}},
      {"10 press Shift+Y", {{Kind::keyDown, keys::leftShift, ms(10)}, {Kind::keyDown, y, ms(10)}}},
      // Every key of the keyboard has a name, and any make code a raw form.
      {"1 press keypadenter", {{Kind::keyDown, keys::keypadEnter, ms(1)}}},
      {"1 press rightctrl", {{Kind::keyDown, keys::rightCtrl, ms(1)}}},
      {"1 press backslash", {{Kind::keyDown, 0x2B, ms(1)}}},
      {"1 press 0x2b", {{Kind::keyDown, 0x2B, ms(1)}}},
      {"1 press 0xE052", {{Kind::keyDown, keys::insert, ms(1)}}},
      {"1 press 0x7f", {{Kind::keyDown, 0x7F, ms(1)}}},
      {"3 quit", {{Kind::quit, 0, ms(3)}}},
      {"# a comment\n\n   \n2 press a # and another", {{Kind::keyDown, a, ms(2)}}},
  };
  for (const Case& c : cases) EXPECT_EQ(eventsOf(c.line), c.events) << c.line;
}

// The sort has to be stable. At 20 ms the press of b must stay ahead of its release although a
// line for 10 ms stands between them; swapped, the key would end up held.
TEST(ScriptReader, PutsEventsInTimeOrderKeepingTheOrderOfEqualTimes) {
  EXPECT_EQ(eventsOf("20 press b\n10 press a\n20 release b\n10 release a"),
            (std::vector<Ev>{{Kind::keyDown, keys::letter('a'), ms(10)},
                             {Kind::keyUp, keys::letter('a'), ms(10)},
                             {Kind::keyDown, keys::letter('b'), ms(20)},
                             {Kind::keyUp, keys::letter('b'), ms(20)}}));
}

TEST(ScriptReader, ReadsTheFormatLineTheClockAndTheEnd) {
  Script s = parseScript("huxlerama-demo 1 1.0\nclock 07:08:09.10\n5 press a\n9.25 end\n# done\n",
                         kVersion);
  EXPECT_EQ(s.gameVersion, "1.0");
  ASSERT_TRUE(s.clock);
  EXPECT_EQ(formatClock(*s.clock), "07:08:09.10");
  // This is 9.25 ms in nanoseconds. The end line sets `end` without adding an event, so the single
  // event counted next is the press.
  EXPECT_EQ(s.end, 9'250'000);
  EXPECT_EQ(s.events.size(), 1u);

  Script plain = parseScript("5 press a\n", kVersion);
  // Without those lines the three fields stay empty, which is distinct from a clock at midnight or
  // an end at 0.
  EXPECT_FALSE(plain.gameVersion);
  EXPECT_FALSE(plain.clock);
  EXPECT_FALSE(plain.end);
}

TEST(ScriptReader, RefusesABadLineNamingIt) {
  struct Case {
    const char* text;
    int line;
    const char* message;
  };
  const Case cases[] = {
      {"1 press a b", 1, "too many words"},
      {"1 tap a\n2 quit now", 2, "quit takes no key"},
      {"1 end a", 1, "end takes no key"},
      {"1 press a\n2 tap space extra", 2, "too many words"},
      {"clock 12:00:00.00 x", 1, "too many words"},
      {"huxlerama-demo 1 1.0 x", 1, "too many words"},
      {"1 hold a", 1, "not press, release, tap, quit or end: hold"},
      {"1 press", 1, "unknown key: "},
      {"1 press nokey", 1, "unknown key: nokey"},
      {"1 press 0x80", 1, "unknown key: 0x80"},
      {"1 press 0x00", 1, "unknown key: 0x00"},
      {"1 press 0xe1", 1, "unknown key: 0xe1"},
      {"1 press 0xe1052", 1, "unknown key: 0xe1052"},
      {"1 press ctrl+", 1, "unknown key: ctrl+"},
      {"-5 press a", 1, "not a time in milliseconds: -5"},
      {"1.1234567 press a", 1, "not a time in milliseconds: 1.1234567"},
      {"1. press a", 1, "not a time in milliseconds: 1."},
      {".5 press a", 1, "not a time in milliseconds: .5"},
      {"1e3 press a", 1, "not a time in milliseconds: 1e3"},
      {"1234567890123 press a", 1, "not a time in milliseconds: 1234567890123"},
      {"999999999990 tap a", 1, "too late to tap: 999999999990"},
      {"clock 24:00:00.00", 1, "not a time of day HH:MM:SS.hh: 24:00:00.00"},
      {"clock 12:00:00.00\nclock 12:00:00.00", 2, "a second clock line"},
      {"huxlerama-demo 2 1.0", 1, "format version 2, not 1"},
      {"huxlerama-demo 1 0.9", 1, "recorded by version 0.9 of the game, this is version 1.0"},
      {"huxlerama-demo 1", 1, "recorded by version ? of the game, this is version 1.0"},
      {"1 press a\nhuxlerama-demo 1 1.0", 2, "the format line must be the first line"},
      {"1 end\n2 press a", 2, "a line after the end"},
      {"1 end\n1 end", 2, "a line after the end"},
      {"5 tap a\n10 end", 1, "an event after the end"},
      {"30 press a\n3 tap b\n10 end", 1, "an event after the end"},
  };
  for (const Case& c : cases) {
    try {
      parseScript(c.text, kVersion);
      // Reached only when parseScript returned normally. The failure is recorded without leaving
      // the loop, so the remaining cases still run.
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const ScriptError& e) {
      EXPECT_EQ(e.line, c.line) << c.text;
      EXPECT_EQ(e.message, c.message) << c.text;
    }
  }
}

// A recording game killed in the middle of a write leaves its last line without a line end.
TEST(ScriptReader, LeavesOutTheBrokenLastLineOfARecording) {
  const std::string head = "huxlerama-demo 1 1.0\nclock 07:08:09.10\n5 press a\n";
  struct Case {
    const char* tail;
    std::size_t events;
    std::optional<int> cutLine;
  };
  // `cutLine` carries the number of the line left out and is empty when nothing was dropped. The
  // same words change meaning with the line end: `6 press left` is dropped and leaves one event,
  // while with "\n" after it the line counts and makes two.
  const Case cases[] = {
      {"6 rel", 1, 4},
      // Whole as far as it goes, but it may have been "6 press leftctrl".
      {"6 press left", 1, 4},
      {"6 press left\n", 2, std::nullopt},
      {"6", 1, 4},
      // Only the line end is missing from an end line.
      {"6 end", 1, std::nullopt},
  };
  for (const Case& c : cases) {
    Script s = parseScript(head + c.tail, kVersion);
    EXPECT_EQ(s.events.size(), c.events) << c.tail;
    EXPECT_EQ(s.cutLine, c.cutLine) << c.tail;
  }
  // Elsewhere, and in a script written by hand, a damaged line is refused.
  EXPECT_THROW(parseScript(head + "6 rel\n7 end\n", kVersion), ScriptError);
  // There is no format line here, so the broken last line is an error rather than a cut recording.
  EXPECT_THROW(parseScript("5 press a\n6 rel", kVersion), ScriptError);
}

// Only events later than the end are refused. Both events at 10 stay when the end is 10 too, so a
// quit at the very last moment is not lost.
TEST(ScriptReader, AnEventAtTheEndIsPartOfTheRun) {
  Script s = parseScript("10 press a\n10 quit\n10 end", kVersion);
  EXPECT_EQ(s.events.size(), 2u);
  EXPECT_EQ(s.end, ms(10));
}

// Goes through make codes 1 to 0x7F, each plain and extended, whether it has a name or only the
// raw hex form. The expected list holds exactly one key, so a name that read back as a modifier
// plus a key would fail as well.
TEST(KeyNames, EveryMakeCodeReadsBackAsItself) {
  for (PcKey code = 1; code < 0x80; ++code) {
    for (PcKey key : {code, static_cast<PcKey>(code | kExtended)}) {
      std::string name = keyName(key);
      EXPECT_EQ(keysOf(name), std::vector<PcKey>{key}) << name;
    }
  }
}

TEST(KeyNames, TheKeysOfTheGameHaveTheirOwnNames) {
  EXPECT_EQ(keyName(keys::insert), "insert");
  EXPECT_EQ(keyName(keys::end), "end");
  EXPECT_EQ(keyName(keys::up), "up");
  EXPECT_EQ(keyName(keys::keypad8), "keypad8");
  EXPECT_EQ(keyName(keys::space), "space");
  EXPECT_EQ(keyName(keys::letter('y')), "y");
  EXPECT_EQ(keyName(keys::digit('0')), "0");
  // The ISO key beside left Shift is not on the US keyboard.
  EXPECT_EQ(keyName(0x56), "0x56");
  // An extended code without a name keeps its prefix in the raw form, written in lower case with
  // four digits.
  EXPECT_EQ(keyName(kExtended | 0x01), "0xe001");
}

// Checks both directions. Trailing zeros of the fraction are dropped, so 1'500'000 is written as
// 1.5 and a whole second as 1000 with no point. The last case joins a full day to a fraction of 10
// ns, where rounding in either direction would show.
TEST(Times, WrittenTimesReadBackToTheNanosecond) {
  struct Case {
    EmuTime t;
    const char* text;
  };
  const Case cases[] = {{0, "0"},
                        {ms(1000), "1000"},
                        {1'500'000, "1.5"},
                        {1234'567'891, "1234.567891"},
                        {7'000'001, "7.000001"},
                        {ms(86'400'000) + 10, "86400000.00001"}};
  for (const Case& c : cases) {
    EXPECT_EQ(formatTime(c.t), c.text);
    Script s = parseScript(std::string(c.text) + " press a", kVersion);
    // An ASSERT, because the line after it indexes the first event.
    ASSERT_EQ(s.events.size(), 1u);
    EXPECT_EQ(s.events[0].at, c.t) << c.text;
  }
}

// Each field needs exactly two digits, its own separator and a value in range, with 23:59:59.99 as
// the highest time. `+1:00:00.00` and ` 12:00:00.0` have the right length of eleven characters, so
// a check of the length alone, or a number reader that takes signs and spaces, would let them
// through.
TEST(ParseClock, TakesExactlyHhMmSsHh) {
  struct Case {
    const char* text;
    bool ok;
    TimeOfDay t;
  };
  const Case cases[] = {
      {"12:00:00.00", true, {12, 0, 0, 0}},
      {"00:00:00.00", true, {0, 0, 0, 0}},
      {"23:59:59.99", true, {23, 59, 59, 99}},
      {"07:08:09.10", true, {7, 8, 9, 10}},
      {"24:00:00.00", false, {}},
      {"12:60:00.00", false, {}},
      {"12:00:60.00", false, {}},
      {"1:00:00.00", false, {}},
      {"12:00:00.0", false, {}},
      {"12:00:00.000", false, {}},
      {"12-00-00.00", false, {}},
      {"12:00:00:00", false, {}},
      {"+1:00:00.00", false, {}},
      {"12:0a:00.00", false, {}},
      {" 12:00:00.0", false, {}},
      {"", false, {}},
  };
  for (const Case& c : cases) {
    auto t = parseClock(c.text);
    // Leaves the test on a mismatch. Past the `continue` below, `c.ok` is true and so `t` is known
    // to hold a value before it is dereferenced.
    ASSERT_EQ(t.has_value(), c.ok) << c.text;
    if (!c.ok) continue;
    EXPECT_EQ(t->hours, c.t.hours) << c.text;
    EXPECT_EQ(t->minutes, c.t.minutes) << c.text;
    EXPECT_EQ(t->seconds, c.t.seconds) << c.text;
    EXPECT_EQ(t->hundredths, c.t.hundredths) << c.text;
    EXPECT_EQ(formatClock(*t), c.text);
  }
}

// One rule for where a replay stops, the window's and huxsim's alike.
TEST(ScriptReader, AReplayStopsAtTheEndLineOrAKilledRecordingsLastEventElseNever) {
  struct Case {
    const char* text;
    std::optional<EmuTime> end;
  };
  // An end line wins over the last event, so the first case stops at 900 and not at 200. Without
  // one, a text with the format line stops at its last event, or at 0 when it has none. A script
  // with neither line yields no end, even though `100 tap up` has a last event at 120.
  for (const Case& c : {
           Case{"huxlerama-demo 1 1.0\n100 press up\n200 release up\n900 end\n", ms(900)},
           Case{"huxlerama-demo 1 1.0\n100 press up\n200 release up\n", ms(200)},
           Case{"huxlerama-demo 1 1.0\n", 0},
           Case{"100 tap up\n500 end\n", ms(500)},
           Case{"100 tap up\n", std::nullopt},
           Case{"", std::nullopt},
       }) {
    EXPECT_EQ(replayEnd(parseScript(c.text, kVersion)), c.end) << c.text;
  }
}

}  // namespace
}  // namespace hux::demo
