#pragma once
// The world's records as JSON objects, with the world model's own field names.

#include "game/world.h"
#include "tools/huxsim/json.h"

namespace hux::sim {

void writeActor(Json& j, const Actor& a);
void writeProp(Json& j, const Prop& p);
// The "actors" and "props" members of a room's object.
void writeSlots(Json& j, const Room& r);
void writeRoom(Json& j, const Room& r);

}  // namespace hux::sim
