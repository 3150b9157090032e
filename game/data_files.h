#pragma once
// Every data file the game reads, in one list: the pictures ("kyn") and the sprite sets ("hux"),
// each sprite set with the highest frame the game ever draws of it. The game names its files
// from here; huxtool check, the test fixtures, the bad-data tests and the install test take the
// whole list (CMake reads the names out of this file, one entry a line).

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

namespace hux {

enum class DataKind : std::uint8_t { picture, spriteSet };

struct DataFile {
  const char* name;
  DataKind kind;
  int highestFrame;  // of a sprite set; 0 for a picture
};

// The names the game's code uses, each one of the list below (checked at the end of this file).
// The pictures the program shows between rooms, and the file whose palette is the game's.
inline constexpr const char* kTitlePicture = "huxhob.kyn";
inline constexpr const char* kStoryPicture = "beg1.kyn";
inline constexpr const char* kKeysPicture = "beg2.kyn";
inline constexpr const char* kQuitPicture = "exb.kyn";
inline constexpr const char* kWinPicture = "zanq.kyn";
inline constexpr const char* kPaletteFile = "rw0.kyn";
// The rooms' backgrounds (there is no rw8).
inline constexpr const char* kBackground0 = "rw0.kyn";
inline constexpr const char* kBackground1 = "rw1.kyn";
inline constexpr const char* kBackground2 = "rw2.kyn";
inline constexpr const char* kBackground3 = "rw3.kyn";
inline constexpr const char* kBackground4 = "rw4.kyn";
inline constexpr const char* kBackground5 = "rw5.kyn";
inline constexpr const char* kBackground6 = "rw6.kyn";
inline constexpr const char* kBackground7 = "rw7.kyn";
inline constexpr const char* kBackground9 = "rw9.kyn";
// The sprite sets of the hero, the creatures, the hero's bomb, the falling objects, the train,
// the extra-life pickups and the lives row.
inline constexpr const char* kHeroSprite = "huxler3.hux";
inline constexpr const char* kMouseSprite = "mouse.hux";
inline constexpr const char* kBombCreatureSprite = "huxbom.hux";
inline constexpr const char* kRabbitSprite = "rabbit.hux";
inline constexpr const char* kBombSprite = "huxb.hux";
inline constexpr const char* kFallingSprite = "hjk.hux";
inline constexpr const char* kTrainSprite = "metro.hux";
inline constexpr const char* kPickupSprite = "brany.hux";
inline constexpr const char* kLivesIcon = "huxself.hux";

// clang-format off
inline constexpr DataFile kDataFiles[] = {
    {"huxhob.kyn",  DataKind::picture,   0},  // intro: the title
    {"beg1.kyn",    DataKind::picture,   0},  // intro: the story
    {"beg2.kyn",    DataKind::picture,   0},  // intro: the keys
    {"exb.kyn",     DataKind::picture,   0},  // the quit question
    {"zanq.kyn",    DataKind::picture,   0},  // the win
    {"rw0.kyn",     DataKind::picture,   0},  // a room's background, and the palette
    {"rw1.kyn",     DataKind::picture,   0},  // the rooms' backgrounds
    {"rw2.kyn",     DataKind::picture,   0},
    {"rw3.kyn",     DataKind::picture,   0},
    {"rw4.kyn",     DataKind::picture,   0},
    {"rw5.kyn",     DataKind::picture,   0},
    {"rw6.kyn",     DataKind::picture,   0},
    {"rw7.kyn",     DataKind::picture,   0},
    {"rw9.kyn",     DataKind::picture,   0},
    {"huxler3.hux", DataKind::spriteSet, 8},  // the hero
    {"mouse.hux",   DataKind::spriteSet, 4},  // the creatures
    {"huxbom.hux",  DataKind::spriteSet, 4},
    {"rabbit.hux",  DataKind::spriteSet, 5},
    {"huxb.hux",    DataKind::spriteSet, 8},  // the hero's bomb
    {"hjk.hux",     DataKind::spriteSet, 1},  // the falling objects
    {"metro.hux",   DataKind::spriteSet, 1},  // the train
    {"brany.hux",   DataKind::spriteSet, 1},  // the extra-life pickups
    {"huxself.hux", DataKind::spriteSet, 1},  // the lives row
};
// clang-format on

inline constexpr std::size_t kDataFileCount = std::size(kDataFiles);

// Whether `name` is in the list.
constexpr bool isDataFile(std::string_view name) {
  for (const DataFile& f : kDataFiles) {
    if (name == f.name) return true;
  }
  return false;
}

static_assert(isDataFile(kTitlePicture) && isDataFile(kStoryPicture) && isDataFile(kKeysPicture) &&
              isDataFile(kQuitPicture) && isDataFile(kWinPicture) && isDataFile(kPaletteFile));
static_assert(isDataFile(kBackground0) && isDataFile(kBackground1) && isDataFile(kBackground2) &&
              isDataFile(kBackground3) && isDataFile(kBackground4) && isDataFile(kBackground5) &&
              isDataFile(kBackground6) && isDataFile(kBackground7) && isDataFile(kBackground9));
static_assert(isDataFile(kHeroSprite) && isDataFile(kMouseSprite) &&
              isDataFile(kBombCreatureSprite) && isDataFile(kRabbitSprite) &&
              isDataFile(kBombSprite) && isDataFile(kFallingSprite) && isDataFile(kTrainSprite) &&
              isDataFile(kPickupSprite) && isDataFile(kLivesIcon));

}  // namespace hux
