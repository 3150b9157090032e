// What each key and pad control stands for: the defaults, the player's own choices, and the
// names every host gives its keys.

#include "platform/player/bindings.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/pc/keyboard.h"

namespace hux {
namespace {

TEST(Bindings, DefaultsAreThePcsOwnKeysWithLettersByLayoutAndTheRestByPlace) {
  const Bindings b;
  struct Case {
    const char* what;
    HostKey place;
    char types;
    Target want;
  };
  for (const Case& c : {
           Case{"Insert", keys::insert, 0, {keys::insert}},
           Case{"End", keys::end, 0, {keys::end}},
           Case{"Up", keys::up, 0, {keys::up}},
           Case{"Space", keys::space, 0, {keys::space}},
           Case{"Keypad 0", keys::keypad0, 0, {keys::keypad0}},
           Case{"Pause", kPauseKey, 0, {0, HostAction::pause}},
           Case{"Escape", keys::escape, 0, {0, HostAction::pause}},
           Case{"F12", keys::f12, 0, {0, HostAction::screenshot}},
           Case{"F11", keys::f11, 0, {0, HostAction::fullscreen}},
           // A German layout: the key at the US "z" types "y", and answers the question as y.
           Case{"German z", keyNamed("Z").value(), 'y', {keys::letter('y')}},
           Case{"German y", keyNamed("Y").value(), 'z', {keys::letter('z')}},
           // A French one: "a" where the US "q" is, digits shifted but still digits.
           Case{"French a", keyNamed("Q").value(), 'a', {keys::letter('a')}},
           Case{"French 1", keys::digit1, '1', {keys::digit1}},
           // A layout whose letters are not Latin: the key's place.
           Case{"Cyrillic n", keyNamed("N").value(), 0, {keys::letter('n')}},
           // A key the PC keyboard has not.
           Case{"unknown", 0, 0, {}},
       }) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(b.forKey(c.place, c.types), c.want);
  }
  struct PadCase {
    int button;
    Target want;
  };
  for (const PadCase& c : {
           PadCase{padA, {keys::insert}},
           PadCase{padB, {keys::end}},
           PadCase{padStart, {keys::space}},
           PadCase{padBack, {0, HostAction::pause}},
           PadCase{padDpLeft, {keys::left}},
           // With only a pad the question at the end can be answered.
           PadCase{padY, {keys::letter('y')}},
           PadCase{padX, {keys::letter('n')}},
           PadCase{padLeftShoulder, {}},
       }) {
    SCOPED_TRACE(padControlName({false, c.button}));
    EXPECT_EQ(b.forButton(c.button), c.want);
  }
  EXPECT_EQ(b.forAxis(padLeftX, true), Target{keys::right});
  EXPECT_EQ(b.forAxis(padLeftX, false), Target{keys::left});
  EXPECT_EQ(b.forAxis(padLeftY, false), Target{keys::up});
  EXPECT_EQ(b.forAxis(padRightX, true), Target{});
}

std::vector<BindingEntry> entries(std::vector<BindingEntry> changed) {
  std::vector<BindingEntry> all = defaultKeyEntries();
  for (BindingEntry& e : all) {
    for (const BindingEntry& c : changed) {
      if (c.action == e.action) e = c;
    }
  }
  return all;
}

TEST(Bindings, ThePlayersOwnKeysStandForTheGamesAndBadNamesAreReported) {
  std::vector<BindingEntry> pads = defaultPadEntries();
  pads[4] = {"insert", {"X", "rightx+"}, 7};
  pads[5] = {"end", {"kick"}, 8};
  pads[8] = {"n", {}, 0};
  std::vector<std::string> problems;
  const Bindings b(entries({{"insert", {"z", "Left Ctrl", "insert"}, 2},
                            {"end", {"x", "Nosuchkey"}, 3},
                            {"pause", {"P"}, 4},
                            {"space", {"z"}, 5}}),
                   pads, "f.toml", problems);
  ASSERT_EQ(problems.size(), 3u);
  EXPECT_EQ(problems[0], "f.toml:3: keys.end: no desktop key is named \"Nosuchkey\"; left unbound");
  EXPECT_EQ(problems[1], "f.toml:5: keys.space: \"z\" is bound already; left unbound");
  EXPECT_EQ(problems[2],
            "f.toml:8: gamepad.end: no gamepad control is named \"kick\"; left unbound");

  const HostKey z = keyNamed("Z").value(), y = keyNamed("Y").value();
  EXPECT_EQ(b.forKey(z, 'z'), Target{keys::insert});
  EXPECT_EQ(b.forKey(y, 'z'), Target{keys::insert});  // by layout
  EXPECT_EQ(b.forKey(keys::leftCtrl, 0), Target{keys::insert});
  EXPECT_EQ(b.forKey(keys::insert, 0), Target{keys::insert});
  EXPECT_EQ(b.forKey(keyNamed("X").value(), 'x'), Target{keys::end});
  EXPECT_EQ(b.forKey(keyNamed("P").value(), 'p'), (Target{0, HostAction::pause}));
  // Left out of every list, the keys are the PC's keys at their place again.
  EXPECT_EQ(b.forKey(keys::escape, 0), Target{keys::escape});
  EXPECT_EQ(b.forKey(keys::end, 0), Target{keys::end});
  EXPECT_EQ(b.forKey(keys::rightCtrl, 0), Target{keys::rightCtrl});
  EXPECT_EQ(b.forKey(kPauseKey, 0), Target{});
  EXPECT_EQ(b.forButton(padX), Target{keys::insert});
  EXPECT_EQ(b.forButton(padA), Target{});
  EXPECT_EQ(b.forAxis(padRightX, true), Target{keys::insert});

  // Without a file the problems name only the entry.
  problems.clear();
  Bindings(entries({{"end", {"Nosuchkey"}, 0}}), defaultPadEntries(), "", problems);
  EXPECT_EQ(problems, std::vector<std::string>{
                          "keys.end: no desktop key is named \"Nosuchkey\"; left unbound"});
}

TEST(KeyNames, EveryNameReadsBackAsItsKeyWhateverItsCase) {
  for (HostKey place = 0; place < 0x300; ++place) {
    const std::string name = keyName(place);
    if (name.empty()) continue;
    EXPECT_EQ(keyNamed(name), place) << name;
    std::string upper = name;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(keyNamed(upper), place) << upper;
  }
  EXPECT_EQ(keyNamed(""), std::nullopt);
  EXPECT_EQ(keyNamed("Up "), std::nullopt);
  for (int i = 0; i < padButtonCount; ++i) {
    EXPECT_EQ(padControlNamed(padControlName({false, i})), (PadControl{false, i, false}));
  }
  for (int i = 0; i < padAxisCount; ++i) {
    for (bool positive : {false, true}) {
      const PadControl c{true, i, positive};
      EXPECT_EQ(padControlNamed(padControlName(c)), c) << padControlName(c);
    }
  }
  EXPECT_EQ(padControlNamed("DPUP"), (PadControl{false, padDpUp, false}));
  for (const char* bad : {"", "+", "leftx", "a+", "lefttrigger*", "triggerleft+"}) {
    EXPECT_EQ(padControlNamed(bad), std::nullopt) << bad;
  }
}

}  // namespace
}  // namespace hux
