// The program's entry and its outermost control: start-up, the intro, the main loop with the
// quit question and the win, and the way out.

#include "game/constants.h"
#include "game/game.h"

namespace hux {

namespace {

constexpr const char* kIntroPictures[] = {kTitlePicture, kStoryPicture, kKeysPicture};

}  // namespace

void Game::run() {
  startUp(kPaletteFile);
  playGames(false);
}

void Game::resume() {
  playGames(true);
}

void Game::playGames(bool resumeFrame) {
  for (;;) {
    if (!resumeFrame) {
      setUpWorld();
      world.currentRoom = 1;
      world.gameWon = false;
    }
    bool quit = false;
    for (;;) {
      if (resumeFrame) {
        // The room's picture is in backgroundBlock already, and the frame about to begin is
        // the one the snapshot was taken before.
        playFrames();
        resumeFrame = false;
      } else {
        playRoom();
      }
      // The lives test comes first on purpose: a hero on 0 lives still loses the game when he
      // leaves the room, even by climbing out of the last one.
      if (world.hero.lives <= 0) {
        quit = askQuit();
        break;
      }
      if (world.gameWon) {
        quit = showWin();
        break;
      }
    }
    if (quit) break;
  }
  display_.restoreTextMode();
  runtime_.writeLine(kFarewell);
  runtime_.exit(0);
}

void Game::startUp(const PString& paletteFile) {
  runtime_.writeLine(std::string("Huxlerama ") + kVersion);
  runtime_.writeLine(kNotice);
  if (!display_.enterGraphicsMode()) {
    runtime_.writeErrorLine("No display could be opened: the game needs a VGA screen.");
    runtime_.exit(kNoDisplayExitCode);
  }
  pictures_.readPalette(paletteFile);
  for (const char* picture : kIntroPictures) {
    pictures_.drawPicture(picture);
    // Drawn while the palette is black, then shown in one step.
    display_.setMasterPalette();
    waitForKey(' ');
    // The third picture stays up until the first room is drawn over it.
    if (picture != kIntroPictures[2]) display_.blackOut();
  }
  display_.initVBlocks();
  display_.allocVBlock(world.backBuffer, 320, 200);
  display_.allocVBlock(world.backgroundBlock, 320, 200);
  world.roomDone = false;
  world.currentRoom = 1;
  for (int i = 1; i <= 3; ++i) world.clampFlags[i] = false;
}

bool Game::askQuit() {
  display_.fadeOut();
  pictures_.drawPicture(kQuitPicture);
  display_.setMasterPalette();
  return answerYesNo();
}

bool Game::showWin() {
  runtime_.toneOn(900);
  runtime_.delay(100);
  runtime_.toneOff();
  display_.fadeOut();
  pictures_.drawPicture(kWinPicture);
  display_.fadeIn();
  waitForKey(' ');
  // The question shows at once: the palette is already up.
  pictures_.drawPicture(kQuitPicture);
  display_.setMasterPalette();
  return answerYesNo();
}

void Game::waitForKey(std::uint8_t wanted) {
  // Keys without a character read as 0 and then their scan code, so a key whose scan code is
  // that of the character wanted answers like it: Alt+D is a space here.
  while (runtime_.readKey() != wanted) {
  }
}

bool Game::answerYesNo() {
  // Only the small letters answer; Y, N, Enter and Escape are ignored. Alt+2 and Alt+F7 have
  // the scan codes of "y" and "n" and so answer too.
  for (;;) {
    std::uint8_t key = runtime_.readKey();
    if (key == 'y') return true;
    if (key == 'n') return false;
  }
}

}  // namespace hux
