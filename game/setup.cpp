#include <array>
#include <cstddef>

#include "game/game.h"

namespace hux {

namespace {

using ActorTemplate = Actor World::*;
using PropTemplate = Prop World::*;

constexpr ActorTemplate kMouse = &World::mouse;
constexpr ActorTemplate kBombCreature = &World::bombCreature;
constexpr ActorTemplate kRabbit = &World::rabbit;
constexpr PropTemplate kFallingA = &World::fallingObjectA;
constexpr PropTemplate kTrain = &World::train;
constexpr PropTemplate kFallingB = &World::fallingObjectB;
constexpr PropTemplate kFallingC = &World::fallingObjectC;
constexpr PropTemplate kPickupA = &World::pickupA;
constexpr PropTemplate kPickupB = &World::pickupB;

// What set-up writes into one room. A room without a way up keeps the exitX and exitOpen it
// had, zero and false from program start, as nothing else ever writes them.
struct RoomPlan {
  const char* background;
  bool wayUp;
  std::int16_t exitX;
  bool exitOpen;
  std::array<ActorTemplate, 3> creatures;  // slots 1..3
  std::array<PropTemplate, 4> objects;     // slots 2..5; slot 1, the bomb, is never written
};

// A slot that set-up leaves as it is.
constexpr std::nullptr_t kNone = nullptr;

// Rooms 1 to 15: background, whether set-up writes the way up, exitX, exitOpen, the templates
// of creature slots 1..3 and of object slots 2..5.
// clang-format off
constexpr std::array<RoomPlan, kRoomCount> kRoomPlans = {{
    {kBackground6, true,  40,  false, {kBombCreature, kNone, kNone},     {kNone, kNone, kTrain, kPickupA}},
    {kBackground0, false, 0,   false, {kMouse, kRabbit, kNone},          {kNone, kNone, kTrain, kNone}},
    {kBackground9, false, 0,   false, {kRabbit, kNone, kNone},           {kNone, kNone, kTrain, kNone}},
    {kBackground4, false, 0,   false, {kMouse, kRabbit, kNone},          {kFallingA, kNone, kTrain, kNone}},
    {kBackground0, false, 0,   false, {kBombCreature, kRabbit, kNone},   {kNone, kNone, kTrain, kNone}},
    {kBackground5, false, 0,   false, {kMouse, kBombCreature, kNone},    {kFallingB, kFallingC, kTrain, kNone}},
    {kBackground4, false, 0,   false, {kMouse, kRabbit, kNone},          {kFallingA, kNone, kTrain, kNone}},
    {kBackground2, true,  280, false, {kMouse, kBombCreature, kNone},    {kNone, kNone, kTrain, kPickupB}},
    {kBackground5, false, 0,   false, {kBombCreature, kRabbit, kNone},   {kFallingB, kFallingC, kTrain, kNone}},
    {kBackground4, false, 0,   false, {kMouse, kRabbit, kNone},          {kFallingA, kNone, kTrain, kNone}},
    {kBackground1, false, 0,   false, {kMouse, kBombCreature, kNone},    {kNone, kNone, kTrain, kNone}},
    {kBackground5, false, 0,   false, {kMouse, kRabbit, kNone},          {kFallingB, kFallingC, kTrain, kNone}},
    {kBackground6, true,  40,  false, {kBombCreature, kRabbit, kNone},   {kNone, kNone, kTrain, kPickupA}},
    {kBackground7, true,  265, false, {kMouse, kRabbit, kNone},          {kNone, kNone, kTrain, kNone}},
    {kBackground3, true,  265, true,  {kMouse, kRabbit, kBombCreature},  {kNone, kNone, kTrain, kPickupB}},
}};
// clang-format on

Prop prop(const char* spriteFile, std::int16_t x, std::int16_t y, std::int16_t frameMax,
          std::int16_t frameFirst, std::int16_t xMax, std::int16_t yMax, std::int16_t xMin,
          std::int16_t yMin, std::int16_t dx, std::int16_t dy, bool active) {
  return Prop{
      spriteFile, Real6::fromWhole(1), x, y, frameMax, frameFirst, xMax, yMax, xMin, yMin, dx, dy,
      active};
}

}  // namespace

void Game::setUpWorld() {
  World& w = world;
  // The hero's dx and dy of 30 stand until the first arrow key replaces them, so until then
  // his walk cycle shows its right-moving half whatever he does.
  // clang-format off
  // spriteFile, frame, x, y, frameMax, frameSplit, xMax, yMax, xMin, yMin, lives, dx, dy, active
  w.hero =         {kHeroSprite,         1, 20,  150, 4, 2, 295, 150, 10,  10,  5, 30, 30, true};
  w.mouse =        {kMouseSprite,        1, 100, 150, 4, 2, 270, 150, 100, 100, 1, 3,  0,  true};
  w.bombCreature = {kBombCreatureSprite, 1, 100, 150, 4, 2, 270, 150, 100, 100, 1, 3,  0,  true};
  w.rabbit =       {kRabbitSprite,       1, 270, 150, 5, 3, 270, 150, 50,  140, 2, 2,  5,  true};
  // clang-format on

  // Of these fields each slot role reads only some; the rest just carry the values written here,
  // such as falling object A's xMin of 150 beside its xMax of 160.
  // clang-format off
  // spriteFile, x, y, frameMax, frameFirst, xMax, yMax, xMin, yMin, dx, dy, active; frame 1.0
  w.fallingObjectA = prop(kFallingSprite, 160,  140, 1, 1, 160, 200, 150,  140, 2,  5, true);
  w.train =          prop(kTrainSprite,   -320, 109, 1, 1, 320, 109, -320, 109, 20, 5, false);
  w.fallingObjectB = prop(kFallingSprite, 65,   140, 1, 1, 65,  200, 150,  140, 2,  5, true);
  w.fallingObjectC = prop(kFallingSprite, 240,  140, 1, 1, 240, 200, 240,  140, 2,  5, true);
  w.pickupA =        prop(kPickupSprite,  40,   50,  1, 1, 40,  50,  40,   50,  2,  5, true);
  w.pickupB =        prop(kPickupSprite,  280,  50,  1, 1, 280, 50,  280,  50,  2,  5, true);
  // clang-format on

  for (std::int16_t n = 1; n <= kRoomCount; ++n) {
    const RoomPlan& plan = kRoomPlans[static_cast<std::size_t>(n - 1)];
    if (n == kRoomCount) {
      // The last room's way up is at 265, and only the pickup's bounds are moved there: its x
      // stays 280, so it is drawn 15 pixels right of the way up. It is judged by height alone,
      // so it is still taken on the climb. The template keeps these bounds until the next
      // set-up rewrites it.
      w.pickupB.xMax = 265;
      w.pickupB.xMin = 265;
    }
    Room& r = w.rooms[n];
    r.background = plan.background;
    if (plan.wayUp) {
      r.exitX = plan.exitX;
      r.exitOpen = plan.exitOpen;
    }
    for (std::int16_t slot = 1; slot <= 3; ++slot) {
      if (ActorTemplate t = plan.creatures[static_cast<std::size_t>(slot - 1)]) {
        r.actors[slot] = w.*t;
      }
    }
    for (std::int16_t slot = 2; slot <= 5; ++slot) {
      if (PropTemplate t = plan.objects[static_cast<std::size_t>(slot - 2)]) r.props[slot] = w.*t;
    }
  }
}

}  // namespace hux
