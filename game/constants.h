#pragma once
// Values of the game that its tools and tests name too: the farewell line, the edges of a room
// and the reach of each contact. The game's rules use these; a planner or a test that needs the
// same number takes it from here, so the two cannot drift apart.

#include <cstdint>

namespace hux {

// The line on the text screen after the "y" at the quit question.
inline constexpr const char* kFarewell = "Thank You! It was Huxlerama!";

// A hero at kRightEdge or beyond, or at kLeftEdge or before, moves to the neighbouring room,
// where he stands at kEnteredFromLeftX or kEnteredFromRightX; in the first and last rooms he is
// held at the edge instead.
inline constexpr std::int16_t kRightEdge = 295;
inline constexpr std::int16_t kLeftEdge = 10;
inline constexpr std::int16_t kEnteredFromLeftX = 15;
inline constexpr std::int16_t kEnteredFromRightX = 294;

// Contact is judged on the top-left corners alone, each distance strict: a difference equal
// to the reach is no contact.
inline constexpr int kPickupReach = 5;
inline constexpr int kCreatureReach = 10;
inline constexpr int kBlastOnCreature = 50;
inline constexpr int kBlastOnHero = 30;
inline constexpr int kFallingReach = 10;
inline constexpr int kTrainReach = 30;
// The hero is out of the train's way at this height or above.
inline constexpr std::int16_t kTrainTop = 60;
// The way up can be climbed while the hero's x is less than this from its exitX.
inline constexpr int kWayUpReach = 10;

}  // namespace hux
