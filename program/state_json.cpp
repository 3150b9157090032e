/*
 * Builds ordered JSON from the bottom up: actor and prop records go into rooms, and rooms, text
 * lines and tones into the state of a whole run. Members keep the order in which they are
 * inserted, so the order of the statements here is the order of the written text. Strings of the
 * game pass through dosText first, because the library's dump() throws on invalid UTF-8.
 */
#include "program/state_json.h"

#include <cstdio>

namespace hux {

namespace {

// Times count nanoseconds, and the division is done in floating point so that fractions stay:
// 1'500'000 becomes 1.5.
double ms(EmuTime t) {
  return static_cast<double>(t) / 1e6;
}

// Each byte as the character of its code, so that the text is valid whatever the bytes.
std::string dosText(std::string_view s) {
  std::string out;
  for (unsigned char c : s) {
    // Codes from 0x80 up take two UTF-8 bytes, the top two bits in the first and the low six in
    // the second: 0xE1 becomes 0xC3 0xA1.
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

}  // namespace

// One running hash takes both buffers, pixels first. No length is passed, so the caller must
// supply the full 64,000 and 768 bytes.
std::uint64_t pictureDigest(const std::uint8_t* pixels, const std::uint8_t* dac) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  auto add = [&](const std::uint8_t* p, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 0x100000001b3ull;
  };
  add(pixels, 320 * 200);
  add(dac, 768);
  return h;
}

OrderedJson actorJson(const Actor& a) {
  return {{"spriteFile", dosText(a.spriteFile.view())},
          {"frame", a.frame},
          {"x", a.x},
          {"y", a.y},
          {"frameMax", a.frameMax},
          {"frameSplit", a.frameSplit},
          {"xMax", a.xMax},
          {"yMax", a.yMax},
          {"xMin", a.xMin},
          {"yMin", a.yMin},
          {"lives", a.lives},
          {"dx", a.dx},
          {"dy", a.dy},
          {"active", a.active}};
}

OrderedJson propJson(const Prop& p) {
  return {{"spriteFile", dosText(p.spriteFile.view())},
          {"frame", p.frame.toDouble()},
          {"x", p.x},
          {"y", p.y},
          {"frameMax", p.frameMax},
          {"frameFirst", p.frameFirst},
          {"xMax", p.xMax},
          {"yMax", p.yMax},
          {"xMin", p.xMin},
          {"yMin", p.yMin},
          {"dx", p.dx},
          {"dy", p.dy},
          {"active", p.active}};
}

void addSlots(OrderedJson& j, const Room& r) {
  OrderedJson actors = OrderedJson::array(), props = OrderedJson::array();
  for (const Actor& a : r.actors) actors.push_back(actorJson(a));
  for (const Prop& p : r.props) props.push_back(propJson(p));
  j["actors"] = std::move(actors);
  j["props"] = std::move(props);
}

OrderedJson roomJson(const Room& r) {
  OrderedJson j = {
      {"background", dosText(r.background.view())}, {"exitX", r.exitX}, {"exitOpen", r.exitOpen}};
  addSlots(j, r);
  return j;
}

OrderedJson tonesJson(const std::vector<Tone>& tones, std::size_t from, EmuTime now) {
  OrderedJson j = OrderedJson::array();
  for (std::size_t i = from; i < tones.size(); ++i) {
    const Tone& t = tones[i];
    // A negative length marks a tone still sounding: started at 2 ms with `now` at 5 ms, it is
    // written as 3.
    j.push_back({{"hz", t.hz},
                 {"startMs", ms(t.start)},
                 {"ms", ms(t.length < 0 ? now - t.start : t.length)}});
  }
  return j;
}

OrderedJson stateJson(const World& w, const RunEnd& end, const std::vector<TextLine>& lines,
                      const std::vector<Tone>& tones) {
  OrderedJson j;
  j["timeMs"] = ms(end.at);
  j["frames"] = end.frames;
  j["exitCode"] = end.exitCode ? OrderedJson(*end.exitCode) : OrderedJson(nullptr);
  OrderedJson text = OrderedJson::array();
  for (const TextLine& l : lines) text.push_back(dosText(l.text));
  j["textLines"] = std::move(text);
  j["tones"] = tonesJson(tones, 0, end.at);
  j["currentRoom"] = w.currentRoom;
  j["roomDone"] = w.roomDone;
  j["gameWon"] = w.gameWon;
  j["crawling"] = w.crawling;
  j["slowdown"] = w.slowdown;
  j["lastKey"] = w.lastKey;
  j["hero"] = actorJson(w.hero);
  OrderedJson rooms = OrderedJson::array();
  for (const Room& r : w.rooms) rooms.push_back(roomJson(r));
  j["rooms"] = std::move(rooms);
  if (end.lastPictureAt) {
    // Sixteen hex digits and the closing zero. As text the digest survives readers that hold JSON
    // numbers as doubles, which cannot represent every 64-bit value.
    char digest[17];
    std::snprintf(digest, sizeof digest, "%016llx",
                  static_cast<unsigned long long>(end.lastPictureDigest));
    j["lastPicture"] = {{"atMs", ms(*end.lastPictureAt)}, {"digest", digest}};
  } else {
    j["lastPicture"] = nullptr;
  }
  return j;
}

std::string jsonText(const OrderedJson& j) {
  // An indent of -1 puts everything on one line, and the last argument escapes every character
  // beyond ASCII.
  return j.dump(-1, ' ', true);
}

}  // namespace hux
