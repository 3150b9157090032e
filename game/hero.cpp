#include <cstdlib>

#include "game/constants.h"
#include "game/game.h"

namespace hux {

namespace {

// Codes in world.lastKey. The cursor keys have no character, so their scan codes land there;
// a typed character with the same code (the capitals H, P, K, M, O and R) acts the same.
constexpr std::uint8_t kUp = 72;
constexpr std::uint8_t kDown = 80;
constexpr std::uint8_t kLeft = 75;
constexpr std::uint8_t kRight = 77;
constexpr std::uint8_t kEnd = 79;
constexpr std::uint8_t kInsert = 82;

constexpr std::int16_t kWalkStep = 10;
constexpr std::int16_t kClimbStep = 10;
constexpr std::int16_t kCrawlSlowdown = 9;
constexpr std::int16_t kCrawlFrame = 5;

}  // namespace

void Game::readKey() {
  Registers r;
  r.ax = 0x0000;
  runtime_.pc().int16(r);
  world.lastKey = r.al() != 0 ? r.al() : r.ah();
}

void Game::handleKey() {
  if (!runtime_.keyWaiting()) return;
  readKey();
  Actor& hero = world.hero;
  Room& here = room();
  switch (world.lastKey) {
    case kUp:
      if (std::abs(hero.x - here.exitX) < kWayUpReach) {
        hero.dy = -kClimbStep;
        hero.y = clampStep(hero.y, hero.yMax, hero.yMin, -kClimbStep);
      }
      // Tested whether or not he climbed: the press that brings him to the top of the way up
      // in the last room wins at once.
      if (hero.y == hero.yMin && here.exitOpen) {
        world.roomDone = true;
        world.gameWon = true;
      }
      break;
    case kDown:
      // No test of x: he can climb down anywhere, and on the floor line the step stops on yMax.
      hero.dy = kClimbStep;
      hero.y = clampStep(hero.y, hero.yMax, hero.yMin, kClimbStep);
      break;
    case kRight:
      if (hero.y == hero.yMax) {
        hero.dx = static_cast<std::int16_t>(kWalkStep - world.slowdown);
        hero.x = clampStep(hero.x, hero.xMax, hero.xMin, hero.dx);
      }
      break;
    case kLeft:
      if (hero.y == hero.yMax) {
        hero.dx = static_cast<std::int16_t>(world.slowdown - kWalkStep);
        hero.x = clampStep(hero.x, hero.xMax, hero.xMin, hero.dx);
      }
      break;
    case kEnd:
      world.crawling = !world.crawling;
      if (world.crawling) {
        world.slowdown = kCrawlSlowdown;
        hero.frame = kCrawlFrame;
      } else {
        world.slowdown = 0;
      }
      break;
    case kInsert: {
      Prop& bomb = here.props[kBombSlot];
      if (!bomb.active) {
        bomb.spriteFile = kBombSprite;
        bomb.frame = Real6::fromWhole(1);
        bomb.x = hero.x;
        bomb.y = static_cast<std::int16_t>(hero.y - 15);
        bomb.frameMax = 8;
        bomb.frameFirst = 1;
        bomb.active = true;
      }
      break;
    }
    default:
      break;
  }
  // The walk frame moves on after every key read, even one that did nothing, and with the dx
  // of the last walk (30 from set-up until the first walk). While crawling it stays put, so a
  // hurt frame shown while crawling stays until crawling is switched off.
  if (!world.crawling) {
    hero.frame = cycleFrame(hero.frame, hero.frameMax, hero.frameSplit, hero.dx);
  }
}

void Game::animateBomb() {
  Prop& bomb = room().props[kBombSlot];
  // The frame runs on whether the bomb is active or not; a throw sets it back to 1.
  if (bomb.frame == bomb.frameMax) bomb.active = false;
  bomb.frame = advancePropFrame(bomb.frame, bomb.frameMax, bomb.frameFirst);
}

}  // namespace hux
