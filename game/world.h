#pragma once
// The game world: the fifteen rooms with their creatures and objects, the hero, the templates
// the rooms are filled from, and the flags and counters the game procedures share. Everything
// is zero in a world just made, as it is when the program starts.

#include <array>
#include <cstddef>
#include <cstdint>

#include "game/real6.h"
#include "platform/pstring.h"

namespace hux {

// N records numbered 1 to N, the way the game counts rooms and slots.
template <class T, std::size_t N>
struct Numbered {
  std::array<T, N> items{};

  static constexpr std::int16_t first() { return 1; }
  static constexpr std::int16_t last() { return static_cast<std::int16_t>(N); }
  // Record n, 1 <= n <= N; any other n throws std::out_of_range.
  T& operator[](std::int16_t n) { return items.at(static_cast<std::size_t>(n - 1)); }
  const T& operator[](std::int16_t n) const { return items.at(static_cast<std::size_t>(n - 1)); }

  auto begin() { return items.begin(); }
  auto end() { return items.end(); }
  auto begin() const { return items.begin(); }
  auto end() const { return items.end(); }
  bool operator==(const Numbered&) const = default;
};

// A moving figure with a whole-number frame: the hero and the creatures.
struct Actor {
  PString spriteFile;
  std::int16_t frame = 0;  // 1-based frame of the sprite set
  std::int16_t x = 0;      // top-left corner of the drawn frame
  std::int16_t y = 0;
  std::int16_t frameMax = 0;    // last frame of the walk cycle
  std::int16_t frameSplit = 0;  // last frame of the half shown while moving right
  std::int16_t xMax = 0;
  std::int16_t yMax = 0;  // for the hero also his floor line
  std::int16_t xMin = 0;
  std::int16_t yMin = 0;   // for the hero the top of a climb
  std::int16_t lives = 0;  // hero: lives left; creature: hit points
  std::int16_t dx = 0;     // positive: right
  std::int16_t dy = 0;     // positive: down
  bool active = false;     // drawn, and able to touch the hero

  bool operator==(const Actor&) const = default;
};

// An object with a fractional frame: the thrown bomb and the room's fixtures.
struct Prop {
  PString spriteFile;
  Real6 frame;  // the frame drawn is this rounded, half to even
  std::int16_t x = 0;
  std::int16_t y = 0;
  std::int16_t frameMax = 0;    // the bomb ends when its frame equals this
  std::int16_t frameFirst = 0;  // where the animation goes back to after frameMax
  std::int16_t xMax = 0;        // right end of the train's run
  std::int16_t yMax = 0;        // lowest point of a fall
  std::int16_t xMin = 0;        // left end of the train's run
  std::int16_t yMin = 0;        // starting height of a fall
  std::int16_t dx = 0;
  std::int16_t dy = 0;
  bool active = false;

  bool operator==(const Prop&) const = default;
};

// Roles of the object slots of a room.
inline constexpr std::int16_t kBombSlot = 1;
inline constexpr std::int16_t kFirstFallingSlot = 2;
inline constexpr std::int16_t kLastFallingSlot = 3;
inline constexpr std::int16_t kTrainSlot = 4;
inline constexpr std::int16_t kPickupSlot = 5;

struct Room {
  PString background;         // picture file of the room
  std::int16_t exitX = 0;     // x of the way up; 0 where there is none
  bool exitOpen = false;      // the top of the way up wins the game
  Numbered<Actor, 3> actors;  // creatures, slots 1..3
  Numbered<Prop, 5> props;    // bomb, two falling objects, train, pickup

  bool operator==(const Room&) const = default;
};

inline constexpr std::int16_t kRoomCount = 15;

struct World {
  Numbered<Room, kRoomCount> rooms;

  // The templates, in the order set-up fills them. The hero is the first of them and also the
  // very record that play uses; the others are read only by set-up.
  Actor hero;
  Actor mouse;
  Actor bombCreature;
  Actor rabbit;
  Prop fallingObjectA;
  Prop train;
  Prop fallingObjectB;
  Prop fallingObjectC;
  Prop pickupA;
  Prop pickupB;

  std::int16_t currentRoom = 0;  // 1..15 once the program has started
  bool roomDone = false;         // end the room loop after this frame
  bool gameWon = false;          // the hero climbed out of the last room
  bool crawling = false;
  std::int16_t slowdown = 0;  // 9 while crawling: taken off the walking step of 10
  std::uint8_t lastKey = 0;   // character code of the last key, or its scan code if it has none
  // A bounded step stopped at a bound: index 0 for the train, 1..3 for the creature slots.
  std::array<bool, 4> clampFlags{};
  bool fallClamped = false;
  // The one counter that every slot loop of motion, collisions and drawing runs on.
  std::int16_t slotIndex = 0;
  std::uint8_t backBuffer = 0;       // virtual screen each frame is composed in
  std::uint8_t backgroundBlock = 0;  // virtual screen holding the room's background

  bool operator==(const World&) const = default;
};

}  // namespace hux
