/*
 * Builds one JSON object from the host's text lines and tones, the progress values passed in and
 * the game's world. It reads its arguments without changing them and leaves the hero and rooms to
 * the shared world writers.
 */
#include "web/state_json.h"

#include "tools/huxsim/json.h"
#include "tools/huxsim/world_json.h"

namespace hux::web {

namespace {

// Divides by a million and keeps the fraction: 1,500,000 gives 1.5.
double ms(EmuTime t) {
  return static_cast<double>(t) / 1e6;
}

}  // namespace

std::string stateJson(const Program& program, const WebHost& host, std::int64_t frames,
                      std::optional<int> exitCode, EmuTime at) {
  const World& w = program.game.world;
  sim::Json j;
  j.beginObject();
  j.key("timeMs").value(ms(at));
  j.key("frames").value(frames);
  j.key("exitCode");
  if (exitCode) {
    j.value(std::int64_t{*exitCode});
  } else {
    j.null();
  }
  j.key("textLines").beginArray();
  for (const TextLine& l : host.lines()) j.value(l.text);
  j.endArray();
  j.key("tones").beginArray();
  for (const Tone& t : host.tones()) {
    j.beginObject();
    j.key("hz").value(std::int64_t{t.hz});
    j.key("startMs").value(ms(t.start));
    // A negative length marks a tone still sounding, so the time from its start to `at` is
    // reported.
    j.key("ms").value(ms(t.length < 0 ? at - t.start : t.length));
    j.endObject();
  }
  j.endArray();
  j.key("currentRoom").value(std::int64_t{w.currentRoom});
  j.key("roomDone").value(w.roomDone);
  j.key("gameWon").value(w.gameWon);
  j.key("crawling").value(w.crawling);
  j.key("slowdown").value(std::int64_t{w.slowdown});
  j.key("lastKey").value(std::int64_t{w.lastKey});
  j.key("hero");
  // Supplies the object that the key just written is waiting for.
  sim::writeActor(j, w.hero);
  j.key("rooms").beginArray();
  for (const Room& r : w.rooms) sim::writeRoom(j, r);
  j.endArray();
  j.endObject();
  return j.str();
}

}  // namespace hux::web
