// A page's stored bindings: what it changed is taken, anything unusable keeps its default with
// one line that says why.

#include "platform/player/stored_bindings.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace hux {
namespace {

// Feeds readStoredBindings a table of JSON texts, from unreadable to partly usable, and checks the
// names that come back for one key action and one pad action, along with the exact problems
// reported. A second test parses actionsJson and compares its size and two of its entries with the
// defaults. namesOf does the lookup for the first test, returning the names of the first entry
// whose action matches.
std::vector<std::string> namesOf(const std::vector<BindingEntry>& entries, const char* action) {
  for (const BindingEntry& e : entries) {
    if (e.action == action) return e.names;
  }
  // An empty list is a valid result, as when "insert" is stored as [], so an absent action has to
  // fail here to be told apart from it.
  ADD_FAILURE() << action;
  return {};
}

TEST(StoredBindings, WhatThePlayerChangedIsTakenAndWhatCannotBeUsedKeepsItsDefault) {
  using Names = std::vector<std::string>;
  struct Case {
    const char* stored;
    // The names expected after reading, whether stored or default.
    Names insert, padPause;
    std::vector<std::string> problems;
  };
  // Fallback is per action: in ["dpup", 3] the 3 rejects the whole list and pause stays "back",
  // while an empty list is taken as it is, without a problem. Text cut short loses even the
  // "insert" it had already given.
  for (const Case& c : {
           Case{"",
                {"Insert"},
                {"back"},
                {"the stored keys cannot be read; every key has its default"}},
           Case{"{\"keys\": {\"insert\": [\"z\"]",
                {"Insert"},
                {"back"},
                {"the stored keys cannot be read; every key has its default"}},
           Case{"[1, 2]",
                {"Insert"},
                {"back"},
                {"the stored keys cannot be read; every key has its default"}},
           Case{"{}", {"Insert"}, {"back"}, {}},
           Case{"{\"keys\": {\"insert\": [\"z\", \"Left Ctrl\"]}, \"gamepad\": {\"pause\": "
                "[\"START\"]}}",
                {"z", "Left Ctrl"},
                {"START"},
                {}},
           Case{"{\"keys\": {\"insert\": []}}", {}, {"back"}, {}},
           Case{"{\"keys\": {\"insert\": [\"Nosuchkey\"], \"jump\": [\"z\"]}}",
                {"Insert"},
                {"back"},
                {"keys.insert: nothing is named \"Nosuchkey\"; the default is used",
                 "keys.jump: no such key or action; the default is used"}},
           Case{"{\"keys\": {\"insert\": \"z\"}, \"gamepad\": {\"pause\": [\"dpup\", 3]}}",
                {"Insert"},
                {"back"},
                {"keys.insert: not a list of names; the default is used",
                 "gamepad.pause: not a list of names; the default is used"}},
           // A key's name is not a pad's, nor the other way round.
           Case{"{\"keys\": {\"insert\": [\"dpup\"]}, \"gamepad\": {\"pause\": [\"Escape\"]}}",
                {"Insert"},
                {"back"},
                {"keys.insert: nothing is named \"dpup\"; the default is used",
                 "gamepad.pause: nothing is named \"Escape\"; the default is used"}},
           Case{"{\"keys\": 7}", {"Insert"}, {"back"}, {"keys: not a table; the default is used"}},
       }) {
    SCOPED_TRACE(c.stored);
    const StoredBindings s = readStoredBindings(c.stored);
    EXPECT_EQ(namesOf(s.keys, "insert"), c.insert);
    EXPECT_EQ(namesOf(s.gamepad, "pause"), c.padPause);
    // No row stores "end", so its default must survive whatever happens to its neighbours.
    EXPECT_EQ(namesOf(s.keys, "end"), Names{"End"});
    // Compared whole, so an extra, missing or reordered line fails too.
    EXPECT_EQ(s.problems, c.problems);
    // The unknown "jump" must add no entry, and unreadable text must drop none.
    EXPECT_EQ(s.keys.size(), actions().size());
  }
}

TEST(StoredBindings, ThePanelIsGivenEveryActionWithItsDefaults) {
  const nlohmann::json all = nlohmann::json::parse(actionsJson());
  ASSERT_EQ(all.size(), actions().size());
  // Entries are picked by position, so reordering the actions means changing these indexes.
  EXPECT_EQ(all[4],
            nlohmann::json::parse(R"({"name": "insert", "keys": ["Insert"], "gamepad": ["a"]})"));
  EXPECT_EQ(all[8]["gamepad"], nlohmann::json::parse(R"(["x"])"));
}

}  // namespace
}  // namespace hux
