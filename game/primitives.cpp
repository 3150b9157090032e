#include "game/game.h"

namespace hux {

namespace {

struct Stepped {
  std::int16_t value;
  bool stopped;
};

// Only the bound in the direction of the step is tested: a positive step from below low is not
// lifted to low, and a zero step counts as a step toward low, so from below low it is a stop.
Stepped boundedStep(std::int16_t value, std::int16_t high, std::int16_t low, std::int16_t step) {
  auto next = static_cast<std::int16_t>(value + step);
  if (step > 0) {
    if (next > high) return {high, true};
  } else if (next < low) {
    return {low, true};
  }
  return {next, false};
}

}  // namespace

std::int16_t Game::clampStep(std::int16_t value, std::int16_t high, std::int16_t low,
                             std::int16_t step) {
  return boundedStep(value, high, low, step).value;
}

// The flags are only ever set here; the motion code that reads one clears it at once.
std::int16_t Game::creatureStep(std::int16_t value, std::int16_t high, std::int16_t low,
                                std::int16_t step) {
  Stepped s = boundedStep(value, high, low, step);
  if (s.stopped) world.clampFlags.at(static_cast<std::size_t>(world.slotIndex)) = true;
  return s.value;
}

std::int16_t Game::fallStep(std::int16_t value, std::int16_t high, std::int16_t low,
                            std::int16_t step) {
  Stepped s = boundedStep(value, high, low, step);
  if (s.stopped) world.fallClamped = true;
  return s.value;
}

std::int16_t Game::trainStep(std::int16_t value, std::int16_t high, std::int16_t low,
                             std::int16_t step) {
  Prop& train = room().props[kTrainSlot];
  if (!train.active) return value;
  Stepped s = boundedStep(value, high, low, step);
  if (s.stopped) {
    world.clampFlags[0] = true;
    train.active = false;
  }
  return s.value;
}

std::int16_t Game::cycleFrame(std::int16_t frame, std::int16_t frameMax, std::int16_t frameSplit,
                              std::int16_t step) {
  auto next = static_cast<std::int16_t>(frame + 1);
  // Only the end of the half is tested, never its start: turning left from frame 1 shows the
  // right-facing frame 2 once before the cycle settles on 3 and 4.
  if (step > 0) {
    if (next > frameSplit) next = 1;
  } else if (next > frameMax) {
    next = static_cast<std::int16_t>(frameSplit + 1);
  }
  return next;
}

// The frame arrives on frameMax exactly and stays there one call; the next call passes it and
// goes straight to frameFirst, not to frameFirst + 0.25.
Real6 Game::advancePropFrame(Real6 frame, std::int16_t frameMax, std::int16_t frameFirst) {
  Real6 next = frame.plusQuarter();
  if (next > frameMax) next = Real6::fromWhole(frameFirst);
  return next;
}

}  // namespace hux
