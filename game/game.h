#pragma once
// The game proper: the world, its set-up, the hero's keys and bomb, the motion of everything
// else in the current room and the collision tests. Every procedure takes no arguments and
// works on `world` through `world.currentRoom`, the way the game's own code works on its
// globals.

#include <cstdint>

#include <functional>
#include <optional>
#include <string>

#include "display/display.h"
#include "game/data_files.h"
#include "game/real6.h"
#include "game/version.h"
#include "game/world.h"
#include "images/picture.h"
#include "images/sprites.h"
#include "platform/runtime.h"

namespace hux {

// The game as plain data: the world and the sprite set figures are drawn from, its frames
// named by their place in the PC's memories.
struct GameState {
  World world;
  std::uint8_t drawSetCount = 0;
  std::array<PcAddress, SpriteSet::maxFrames> drawSetFrames{};
  std::array<std::uint16_t, SpriteSet::maxFrames> drawSetSizes{};
  bool operator==(const GameState&) const = default;
};

class Game {
 public:
  // The version written in the title line at start-up.
  static constexpr const char* kVersion = kGameVersion;
  // The second line at start-up, before the switch to graphics.
  static constexpr const char* kNotice =
      "Arrows walk and climb, End crawls, Insert throws a bomb. Space goes on.";
  // The exit code when there is no VGA to play on.
  static constexpr int kNoDisplayExitCode = 2;

  Game(Runtime& runtime, Display& display, Sprites& sprites, Pictures& pictures)
      : runtime_(runtime), display_(display), sprites_(sprites), pictures_(pictures) {}
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  World world{};
  // The one sprite set that every figure of a frame is loaded into in turn.
  SpriteSet drawSet{};

  // Called before and after every frame of the room loop, for tools that watch the game play;
  // the game itself sets neither.
  std::function<void()> beforeFrame;
  std::function<void()> afterFrame;

  // --- Program flow

  // The program's entry: start-up, then new games and their rooms, the quit question and the
  // win, until the player quits. Never returns: it ends through the runtime's exit.
  [[noreturn]] void run();
  // The program from the start of a frame of the room loop, as a snapshot taken there (by
  // beforeFrame) left it: that frame and the rest of the room, then on as run() goes on.
  [[noreturn]] void resume();
  // The title lines, graphics mode, masterPalette from `paletteFile`, the three intro pictures
  // each held until a space, and the two full-screen virtual screens. Without a display it
  // writes why and ends with kNoDisplayExitCode.
  void startUp(const PString& paletteFile);
  // The question after a lost game: true for "y" (quit), false for "n" (play again).
  bool askQuit();
  // The win tone and picture, held until a space, then the question as askQuit.
  bool showWin();

  // --- The room loop

  // The current room's background onto the screen and into backgroundBlock, then frames until
  // roomDone is set; clears roomDone on the way out.
  void playRoom();
  // The hero at the right or left edge goes to the neighbouring room (roomDone), except past
  // the ends of the line of rooms; the bomb of the room entered is cleared.
  void checkRoomEdges();
  // Seeds the generator from the time of day and, for a draw above 990 of 0 to 999, starts the
  // current room's train with a 700 Hz tone of 10 ms.
  void triggerTrain();

  // --- Drawing

  // Background, objects, creatures, the hero and the lives row, composed in backBuffer and
  // copied to the screen in one piece, then masterPalette uploaded. Leaves the screen as the
  // drawing target.
  void drawFrame();

  // --- Snapshots

  void save(GameState& state) const;
  // Why `state` cannot be this game's at the start of a frame (a room that does not exist, a
  // sprite frame outside the PC's memories), or empty when it can.
  std::optional<std::string> refusal(const GameState& state) const;
  // Back to `state`, which refusal() accepts.
  void restore(const GameState& state);

  // The room numbered world.currentRoom (which must be 1..15).
  Room& room() { return world.rooms[world.currentRoom]; }

  // --- Set-up

  // Fills the hero and the other nine templates, then writes the fifteen rooms: background,
  // way up where a room has one, and copies of the templates in the slots the room plan names.
  // Leaves alone what it does not name: every bomb slot, the empty slots, exitX and exitOpen of
  // the rooms without a way up, currentRoom, gameWon, crawling and slowdown.
  void setUpWorld();

  // --- The hero and his bomb

  // If a key is waiting, reads exactly one (readKey) and acts on it: walk, climb, crawl on or
  // off, throw the bomb; then, unless crawling, advances the hero's walk frame. With no key
  // waiting it changes nothing and never waits.
  void handleKey();
  // Takes one key from the BIOS keyboard service (waiting for it if there is none) into
  // world.lastKey: its character code, or its scan code when the character is 0.
  void readKey();
  // Ends the current room's bomb when its frame has reached frameMax, then advances its frame
  // a quarter, active or not.
  void animateBomb();

  // --- Motion of the current room, one frame

  // handleKey, moveCreatures, animateBomb, moveFallingObjects, moveTrain, in this order.
  void updateMotion();
  // Each creature slot, active or not, steps in x and y, turns at a bound, and advances its
  // walk frame with the dx it now has.
  void moveCreatures();
  // The objects in slots 2 and 3 drop by dy; one that stops at yMax starts again at y 100.
  void moveFallingObjects();
  // A running train steps by dx; at the end of its run it stops (inactive) and turns round.
  void moveTrain();

  // --- Collisions, one frame

  // Pickup, then each creature's contact, the blast on it and its death, then at most one
  // hazard hit (blast, falling objects, train), then the end of lives (roomDone when the
  // hero's lives are below zero).
  void checkCollisions();

  // --- Movement primitives. high is the largest value the coordinate may take, low the
  // smallest. Each bounded step adds step to value (with 16-bit wrap-around) and, when the
  // sum passes the bound in the step's direction (high for step > 0, low otherwise), returns
  // that bound instead: a stop. Landing exactly on a bound is not a stop.

  // A bounded step that reports nothing.
  static std::int16_t clampStep(std::int16_t value, std::int16_t high, std::int16_t low,
                                std::int16_t step);
  // A bounded step that sets world.clampFlags[world.slotIndex] on a stop.
  std::int16_t creatureStep(std::int16_t value, std::int16_t high, std::int16_t low,
                            std::int16_t step);
  // A bounded step that sets world.fallClamped on a stop.
  std::int16_t fallStep(std::int16_t value, std::int16_t high, std::int16_t low, std::int16_t step);
  // While the current room's train is active: a bounded step that on a stop sets
  // world.clampFlags[0] and makes the train inactive. While it is inactive: returns value and
  // changes nothing.
  std::int16_t trainStep(std::int16_t value, std::int16_t high, std::int16_t low,
                         std::int16_t step);
  // The next frame of a walk cycle: frames 1..frameSplit while step > 0, frameSplit+1..frameMax
  // otherwise. Only the end of the current half is tested, so a frame from the other half
  // first moves on by one.
  static std::int16_t cycleFrame(std::int16_t frame, std::int16_t frameMax, std::int16_t frameSplit,
                                 std::int16_t step);
  // frame + 0.25, or frameFirst once that passes frameMax (strictly).
  static Real6 advancePropFrame(Real6 frame, std::int16_t frameMax, std::int16_t frameFirst);

 private:
  // Runs body with world.slotIndex counting from first to last and leaves it at last, the
  // value the game's shared loop counter keeps after a loop. An empty range leaves it as it was.
  template <class Body>
  void forEachSlot(std::int16_t first, std::int16_t last, Body body) {
    if (first > last) return;
    for (world.slotIndex = first;; ++world.slotIndex) {
      body();
      if (world.slotIndex == last) break;
    }
  }

  // New games until the player quits, the first one from the frame a snapshot left when
  // `resumeFrame`; then the way out.
  [[noreturn]] void playGames(bool resumeFrame);
  // The frames of the room loop until roomDone is set; clears roomDone on the way out.
  void playFrames();
  // Loads `spriteFile` into drawSet, draws frame `frame` of it at (x, y) and frees it again.
  void drawFigure(const PString& spriteFile, std::int16_t frame, std::int16_t x, std::int16_t y);
  // The frame drawn for a prop: its frame rounded, half to even.
  static std::int16_t frameOf(const Prop& p);
  // Reads keys until `wanted` is read.
  void waitForKey(std::uint8_t wanted);
  // Reads keys until "y" (true) or "n" (false).
  bool answerYesNo();

  Runtime& runtime_;
  Display& display_;
  Sprites& sprites_;
  Pictures& pictures_;
};

}  // namespace hux
