// The state JSON: today's fields in today's order, and any bytes of the game's strings written so
// that a strict reader gets them back.

#include "program/state_json.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hux {
namespace {

// The bytes of a string written as one character a byte, back from its UTF-8.
std::string bytesOf(const std::string& utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    unsigned char b = static_cast<unsigned char>(utf8[i]);
    if (b >= 0x80 && i + 1 < utf8.size()) {
      b = static_cast<unsigned char>(((b & 0x1F) << 6) | (utf8[++i] & 0x3F));
    }
    out += static_cast<char>(b);
  }
  return out;
}

TEST(StateJson, KeepsItsFieldsAndTheirOrder) {
  World w;
  OrderedJson j = OrderedJson::parse(jsonText(stateJson(w, {}, {}, {})));
  std::vector<std::string> keys;
  for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys,
            (std::vector<std::string>{"timeMs", "frames", "exitCode", "textLines", "tones",
                                      "currentRoom", "roomDone", "gameWon", "crawling", "slowdown",
                                      "lastKey", "hero", "rooms", "lastPicture"}));
  std::vector<std::string> hero;
  for (auto it = j["hero"].begin(); it != j["hero"].end(); ++it) hero.push_back(it.key());
  EXPECT_EQ(hero, (std::vector<std::string>{"spriteFile", "frame", "x", "y", "frameMax",
                                            "frameSplit", "xMax", "yMax", "xMin", "yMin", "lives",
                                            "dx", "dy", "active"}));
  EXPECT_EQ(j["rooms"].size(), 15u);
  EXPECT_EQ(j["rooms"][0]["actors"].size(), 3u);
  EXPECT_EQ(j["rooms"][0]["props"].size(), 5u);
  EXPECT_TRUE(j["exitCode"].is_null());
}

TEST(StateJson, WritesAnyBytesOfAStringSoThatTheyReadBack) {
  // Quotes, backslashes, control characters and the upper half of DOS text.
  const std::string name = std::string("a\"b\\c\\\\d/\x01\n\t") + "\x7f\x80\xe9\xff";
  World w;
  w.hero.spriteFile = PString(name);
  std::vector<TextLine> lines = {{"C:\\HUX\\\"quoted\"", false}};
  std::string text = jsonText(stateJson(w, {.at = 1, .exitCode = 0}, lines, {}));
  for (unsigned char c : text) EXPECT_TRUE(c >= 0x20 && c < 0x80) << "byte " << int{c};
  OrderedJson j = OrderedJson::parse(text);
  std::string back = bytesOf(j["hero"]["spriteFile"]);
  EXPECT_EQ(back, name);
  EXPECT_EQ(j["textLines"][0], "C:\\HUX\\\"quoted\"");
}

}  // namespace
}  // namespace hux
