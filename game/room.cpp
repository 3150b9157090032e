// The room loop, the screen edges that lead to the neighbouring rooms, and the random train.

#include "game/constants.h"
#include "game/game.h"

namespace hux {

void Game::playRoom() {
  pictures_.drawPicture(room().background);
  display_.targetToBlock(world.backgroundBlock);
  playFrames();
}

void Game::playFrames() {
  do {
    if (beforeFrame) beforeFrame();
    updateMotion();
    checkCollisions();
    drawFrame();
    checkRoomEdges();
    triggerTrain();
    if (afterFrame) afterFrame();
  } while (!world.roomDone);
  world.roomDone = false;
}

void Game::checkRoomEdges() {
  Actor& hero = world.hero;
  // Both tests run in every frame, the left one after the right one.
  if (hero.x >= kRightEdge) {
    if (world.currentRoom == kRoomCount) {
      hero.x = kRightEdge - 1;
    } else {
      hero.x = kEnteredFromLeftX;
      world.roomDone = true;
      ++world.currentRoom;
      room().props[kBombSlot].active = false;
    }
  }
  if (hero.x <= kLeftEdge) {
    if (world.currentRoom == 1) {
      hero.x = kLeftEdge;
    } else {
      hero.x = kEnteredFromRightX;
      world.roomDone = true;
      --world.currentRoom;
      room().props[kBombSlot].active = false;
    }
  }
}

void Game::triggerTrain() {
  // Seeded again in every frame, so the draw depends only on the time of day to the hundredth:
  // every frame that sees the same reading draws the same number.
  runtime_.seedFromTimeOfDay();
  if (runtime_.random(1000) > 990) {
    // A train already running is started again to no effect, and still sounds its tone.
    room().props[kTrainSlot].active = true;
    runtime_.toneOn(700);
    runtime_.delay(10);
    runtime_.toneOff();
  }
}

}  // namespace hux
