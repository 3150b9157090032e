// One frame of play, composed in the back buffer and copied to the screen in one piece.

#include "game/game.h"

namespace hux {

void Game::drawFigure(const PString& spriteFile, std::int16_t frame, std::int16_t x,
                      std::int16_t y) {
  // Every figure's file is read, one frame drawn and the set freed again, in every frame: the
  // reads are part of the game's pace, and nothing is cached between figures.
  sprites_.loadSpriteSet(drawSet, spriteFile);
  sprites_.drawSprite(drawSet, frame, x, y);
  sprites_.freeSpriteSet(drawSet);
}

void Game::drawFrame() {
  display_.selectTarget(world.backBuffer);
  display_.blockToTarget(world.backgroundBlock);

  Room& r = room();
  // Later figures cover earlier ones: the fixtures, then the bomb over them, then the
  // creatures and the hero over the bomb, and the lives row over everything.
  forEachSlot(kFirstFallingSlot, kPickupSlot, [&] {
    const Prop& p = r.props[world.slotIndex];
    if (p.active) drawFigure(p.spriteFile, frameOf(p), p.x, p.y);
  });
  if (const Prop& bomb = r.props[kBombSlot]; bomb.active) {
    drawFigure(bomb.spriteFile, frameOf(bomb), bomb.x, bomb.y);
  }
  forEachSlot(1, 3, [&] {
    const Actor& a = r.actors[world.slotIndex];
    if (a.active) drawFigure(a.spriteFile, a.frame, a.x, a.y);
  });
  if (world.hero.active)
    drawFigure(world.hero.spriteFile, world.hero.frame, world.hero.x, world.hero.y);
  // One icon a life, each loaded and freed on its own; icons past the right edge draw nothing
  // but are still read.
  forEachSlot(1, world.hero.lives, [&] {
    drawFigure(kLivesIcon, 1, static_cast<std::int16_t>(12 * world.slotIndex - 10), 1);
  });

  display_.selectTarget(Display::screenBlock);
  display_.blockToTarget(world.backBuffer);
  display_.setMasterPalette();
}

std::int16_t Game::frameOf(const Prop& p) {
  return static_cast<std::int16_t>(p.frame.rounded());
}

}  // namespace hux
