#pragma once
// The search for the keys that take the hero through one room without losing a life: a beam
// search over the frames ahead, each candidate a copy of the room stepped by the game's own
// rules.

#include <cstdint>
#include <vector>

#include "game/world.h"
#include "tools/huxplan/sim.h"

namespace hux::plan {

struct SearchOptions {
  // Candidates kept from one frame to the next.
  int beamWidth = 300;
  // Frames searched for a way out of the room.
  int maxFrames = 2000;
  // Once a way out that loses lives is found, frames searched on for one that loses none.
  int graceFrames = 300;
};

// What a frame of the plan is expected to leave behind; the autopilot holds the real game to it.
struct Expected {
  std::int16_t currentRoom = 0;
  std::int16_t x = 0, y = 0, lives = 0;
  std::uint8_t aliveCreatures = 0;  // bit n-1 set for a creature slot n that is active
  bool bombActive = false;
  bool gameWon = false;

  bool operator==(const Expected&) const = default;
};

// What a frame's rules leave of the world that a plan checks.
Expected expectedOf(const World& w);

struct RoomPlan {
  // One action a frame, from the first frame after the root on; the last one takes the hero out
  // of the room to the right, or wins in the last room.
  std::vector<Action> actions;
  // The world after each of those frames, as the rules will leave it.
  std::vector<Expected> expected;
  // The hero's lives when the plan ends, less those he had at the root.
  int livesGained = 0;
  // Frames tried on copies of the room.
  std::int64_t framesTried = 0;
};

// Plans from `root`, the world as it will be when the first planned frame begins (the current
// room's frame just run, roomDone ignored), to the frame in which the hero leaves the current
// room to the right, or in the last room climbs out of it. A plan that loses no life is taken
// as soon as one is found, the earliest way out; failing that the way out found with the most
// lives left. Empty `actions` when no way out was found at all.
RoomPlan planRoom(const World& root, const SearchOptions& options);

}  // namespace hux::plan
