// The game as plain data, for snapshots.

#include "game/game.h"

namespace hux {

void Game::save(GameState& state) const {
  state.world = world;
  state.drawSetCount = drawSet.count;
  Pc& pc = runtime_.pc();
  for (std::size_t i = 0; i < SpriteSet::maxFrames; ++i) {
    state.drawSetFrames[i] = pc.addressOf(drawSet.frames[i]);
    state.drawSetSizes[i] = drawSet.sizes[i];
  }
}

std::optional<std::string> Game::refusal(const GameState& state) const {
  // Every frame of the room loop plays a room of the line; a frame that begins anywhere else
  // cannot be one the loop began.
  if (state.world.currentRoom < 1 || state.world.currentRoom > kRoomCount) {
    return "a room " + std::to_string(state.world.currentRoom) + " that does not exist";
  }
  if (state.drawSetCount > SpriteSet::maxFrames) return "a sprite set of over 16 frames";
  Pc& pc = runtime_.pc();
  for (std::size_t i = 0; i < SpriteSet::maxFrames; ++i) {
    if (state.drawSetFrames[i] == kNoAddress) continue;
    if (pc.at(state.drawSetFrames[i], state.drawSetSizes[i]) == nullptr) {
      return "a sprite frame outside the memories";
    }
  }
  return std::nullopt;
}

void Game::restore(const GameState& state) {
  world = state.world;
  drawSet.count = state.drawSetCount;
  Pc& pc = runtime_.pc();
  for (std::size_t i = 0; i < SpriteSet::maxFrames; ++i) {
    drawSet.frames[i] = pc.at(state.drawSetFrames[i], state.drawSetSizes[i]);
    drawSet.sizes[i] = state.drawSetSizes[i];
  }
}

}  // namespace hux
