/*
 * Turns world records into JSON by streaming key and value pairs into one Json writer that the
 * caller owns. writeRoom opens an object, adds the room's own fields and lets writeSlots add its
 * arrays, which call writeActor and writeProp once per slot. The order of calls is the order of
 * the output, so each begin needs its matching end.
 */
#include "tools/huxsim/world_json.h"

namespace hux::sim {

void writeActor(Json& j, const Actor& a) {
  j.beginObject();
  j.key("spriteFile").value(a.spriteFile.view());
  j.key("frame").value(std::int64_t{a.frame});
  j.key("x").value(std::int64_t{a.x});
  j.key("y").value(std::int64_t{a.y});
  j.key("frameMax").value(std::int64_t{a.frameMax});
  j.key("frameSplit").value(std::int64_t{a.frameSplit});
  j.key("xMax").value(std::int64_t{a.xMax});
  j.key("yMax").value(std::int64_t{a.yMax});
  j.key("xMin").value(std::int64_t{a.xMin});
  j.key("yMin").value(std::int64_t{a.yMin});
  j.key("lives").value(std::int64_t{a.lives});
  j.key("dx").value(std::int64_t{a.dx});
  j.key("dy").value(std::int64_t{a.dy});
  j.key("active").value(a.active);
  j.endObject();
}

void writeProp(Json& j, const Prop& p) {
  j.beginObject();
  j.key("spriteFile").value(p.spriteFile.view());
  // A prop's frame goes out as a double, where an actor's is written as an integer.
  j.key("frame").value(p.frame.toDouble());
  j.key("x").value(std::int64_t{p.x});
  j.key("y").value(std::int64_t{p.y});
  j.key("frameMax").value(std::int64_t{p.frameMax});
  j.key("frameFirst").value(std::int64_t{p.frameFirst});
  j.key("xMax").value(std::int64_t{p.xMax});
  j.key("yMax").value(std::int64_t{p.yMax});
  j.key("xMin").value(std::int64_t{p.xMin});
  j.key("yMin").value(std::int64_t{p.yMin});
  j.key("dx").value(std::int64_t{p.dx});
  j.key("dy").value(std::int64_t{p.dy});
  j.key("active").value(p.active);
  j.endObject();
}

void writeRoom(Json& j, const Room& r) {
  j.beginObject();
  j.key("background").value(r.background.view());
  j.key("exitX").value(std::int64_t{r.exitX});
  j.key("exitOpen").value(r.exitOpen);
  writeSlots(j, r);
  j.endObject();
}

// Opens no object of its own, so the caller must have one open, as writeRoom does. Slots are
// written whether active or not, which keeps array positions equal to slot numbers.
void writeSlots(Json& j, const Room& r) {
  j.key("actors").beginArray();
  for (const Actor& a : r.actors) writeActor(j, a);
  j.endArray();
  j.key("props").beginArray();
  for (const Prop& p : r.props) writeProp(j, p);
  j.endArray();
}

}  // namespace hux::sim
