// Snapshot files: what is written reads back as it was taken, and a file that is not a whole
// state of this game on this data is refused with the reason, changing nothing.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/player/snapshot_file.h"
#include "program/snapshot_files.h"
#include "tests/support/machine.h"
#include "tests/support/scratch_dir.h"

namespace hux {
namespace {

namespace fs = std::filesystem;

// A program on the game's data a few seconds into room 1, walking right, stopped at a frame.
struct Playing {
  // Passing options replaces Rig's default, which turns the display off. The constructor runs the
  // program itself, so a finished Playing holds both the filled snapshot and a rig halted at that
  // same moment.
  Playing() : rig(HeadlessHost::Options{}, test::onGameData()) {
    rig.skipIntro();
    // The three taps of skipIntro end soon after 1500 ms, so this press lands in play; nothing
    // releases the key, and it is still down when the snapshot is taken.
    rig.host.press(3000 * kNsPerMs, keys::right);
    SnapshotPoint point(rig.program);
    // A type of its own for leaving run() from inside the callback: the catch below takes nothing
    // else, so another exception still fails the test.
    struct Stop {};
    point.atFrame = [&] {
      // Frames need not begin on a round millisecond, so the snapshot comes from the first frame
      // starting at or after 4000 ms.
      if (rig.pc.now() < 4000 * kNsPerMs) return;
      takeSnapshot(rig.program, point.frames(), snapshot);
      throw Stop{};
    };
    try {
      rig.program.run();
    } catch (const Stop&) {
    }
  }
  test::Rig rig;
  Snapshot snapshot;
};

void writeBytes(const fs::path& p, const std::vector<std::uint8_t>& bytes) {
  // The stream is a temporary, destroyed at the end of this statement, so the file is closed
  // before a caller reads it.
  std::ofstream(p, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

TEST(SnapshotFile, WhatIsSavedLoadsAsItWasTakenAndReplacesTheOldFileWhole) {
  Playing p;
  test::ScratchDir dir;
  std::string path = (dir.path() / "quick.state").string();
  player::SnapshotFileHeader header = snapshotHeader(p.rig.program);
  // A file is already there when the save begins; were the state appended to it, these three bytes
  // would come first and the load would fail.
  writeBytes(path, {1, 2, 3});
  ASSERT_EQ(saveSnapshotFile(path, header, p.snapshot), std::nullopt);
  LoadedSnapshot loaded = loadSnapshotFile(path, header);
  ASSERT_TRUE(loaded.snapshot) << loaded.why;
  EXPECT_TRUE(*loaded.snapshot == p.snapshot);
  // The rig has not moved since its snapshot, so its live world checks the loaded state against
  // the program itself.
  EXPECT_EQ(loaded.snapshot->game.world.hero.x, p.rig.w.hero.x);
  // Nothing is left beside it but the file itself.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator{}), 1);

  std::string nowhere = (dir.path() / "no-such-folder" / "quick.state").string();
  auto why = saveSnapshotFile(nowhere, header, p.snapshot);
  ASSERT_TRUE(why);
  // Searching backwards from position 0 can match only there, so the reason must begin with the
  // path.
  EXPECT_EQ(why->rfind(nowhere + ": cannot be written", 0), 0u) << *why;
}

TEST(SnapshotFile, AFileNotAWholeStateOfThisGameOnThisDataIsRefusedWithTheReason) {
  Playing p;
  player::SnapshotFileHeader header = snapshotHeader(p.rig.program);
  std::vector<std::uint8_t> state;
  encodeSnapshot(p.snapshot, state);
  const std::vector<std::uint8_t> good = player::snapshotFileBytes(header, state);
  // The unchanged bytes must parse first; otherwise the refusals below could come from something
  // other than each case's change.
  ASSERT_TRUE(player::parseSnapshotFile(good, header).state);

  // Each change works on its own copy, so no case inherits the damage of another.
  auto with = [&](auto change) {
    std::vector<std::uint8_t> b = good;
    change(b);
    return b;
  };
  // Builds a well-formed file around the same state, leaving the header as the only ground for
  // refusal.
  auto rewritten = [&](player::SnapshotFileHeader h) {
    return player::snapshotFileBytes(h, state);
  };
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    const char* why;
  };
  // The reasons also fix an order of checks: a file cut in half or short of its last byte must be
  // called cut short, not damaged, so length is judged before the checksum.
  const Case cases[] = {
      {"empty", {}, "is not a state of the game"},
      {"a demo",
       {'h', 'u', 'x', 'l', 'e', 'r', 'a', 'm', 'a', '-', 'd'},
       "is not a state of the game"},
      {"another format", with([](auto& b) { b[8] = 2; }), "is a state of format 2"},
      {"cut in the header", with([](auto& b) { b.resize(14); }), "is cut short"},
      {"cut in the state", with([&](auto& b) { b.resize(b.size() / 2); }), "is cut short"},
      {"its last byte gone", with([](auto& b) { b.pop_back(); }), "is cut short"},
      {"a byte more", with([](auto& b) { b.push_back(0); }), "has bytes after its end"},
      {"a bit flipped", with([](auto& b) { b[b.size() / 2] ^= 0x10; }), "is damaged"},
      {"another version", rewritten({"0.9", header.dataDigest}),
       "was saved by version 0.9 of the game; this is version "},
      {"other data", rewritten({header.gameVersion, header.dataDigest + 1}),
       "was saved with other data files"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    player::StateRead read = player::parseSnapshotFile(c.bytes, header);
    EXPECT_FALSE(read.state);
    EXPECT_NE(read.why.find(c.why), std::string::npos) << read.why;
  }
  // A whole file around a state that is no snapshot: refused by the state's own reader.
  std::vector<std::uint8_t> cutState(state.begin(), state.end() - 3);
  EXPECT_FALSE(decodeSnapshot(cutState).snapshot);
  // The lambda empties its copy, so this is the zero-length input, which must give no snapshot
  // either.
  EXPECT_FALSE(decodeSnapshot(with([](auto& b) { b.clear(); })).snapshot);
}

TEST(SnapshotFile, ASnapshotThatCannotBeThisProgramsChangesNothing) {
  Playing p;
  test::Rig other(HeadlessHost::Options{}, test::onGameData());
  other.skipIntro();
  // The condition never holds, so play ends after the first frame that reaches 2000 ms. The
  // snapshots from Playing are taken at 4000 ms or later, so a partly applied one would show as a
  // difference.
  other.playUntil(2000 * kNsPerMs, [] { return false; });
  Snapshot before;
  // Frame number 0 is given here and again after each refusal, so the comparison turns on the
  // program's state alone.
  takeSnapshot(other.program, 0, before);
  struct Case {
    const char* name;
    void (*change)(Snapshot&);
    const char* why;
  };
  // Each case spoils one field of a good snapshot. The expected text counts virtual screens from
  // one, so index 1 is reported as screen 2.
  const Case cases[] = {
      {"another heap", [](Snapshot& s) { s.pc.heap.capacity += 8; }, "a heap of"},
      {"a block beyond the heap",
       [](Snapshot& s) { s.display.vblocks[1].buffer = kHeapAddress + 0x7FFFFF; },
       "virtual screen 2"},
      {"a room that does not exist", [](Snapshot& s) { s.game.world.currentRoom = 16; }, "room 16"},
      {"overlapping spans",
       [](Snapshot& s) { s.pc.heap.usedSpans.push_back(s.pc.heap.usedSpans.front()); },
       "heap spans"},
      {"a file gone",
       [](Snapshot& s) {
         s.pc.files.push_back({5, "gone.kyn", 0});
       },
       "gone.kyn"},
      {"a moment beyond any run", [](Snapshot& s) { s.pc.now = -1; }, "a moment"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Snapshot bad = p.snapshot;
    c.change(bad);
    // An empty result would mean the restore succeeded. The same program serves every case, so
    // whatever a refusal left behind would also show in the cases after it.
    auto why = restoreSnapshot(other.program, bad);
    ASSERT_TRUE(why);
    EXPECT_NE(why->find(c.why), std::string::npos) << *why;
    Snapshot after;
    takeSnapshot(other.program, 0, after);
    EXPECT_TRUE(after == before);
  }
}

TEST(SnapshotFile, HuxsimRefusesADamagedStateInOneLineNamingIt) {
  Playing p;
  test::ScratchDir dir;
  std::string path = (dir.path() / "bad.state").string();
  std::vector<std::uint8_t> state;
  encodeSnapshot(p.snapshot, state);
  std::vector<std::uint8_t> bytes = player::snapshotFileBytes(snapshotHeader(p.rig.program), state);
  // One flipped bit leaves the length as it was, so the file is refused for its checksum and not
  // as cut short.
  bytes[40] ^= 1;
  writeBytes(path, bytes);
  std::string err = (dir.path() / "err").string();
  std::string cmd = std::string(HUXSIM) + " --data '" HUX_DATA_DIR "' --load-state '" + path +
                    "' --state '" + (dir.path() / "s.json").string() + "' 2>'" + err + "'";
  int status = std::system(cmd.c_str());
  // The exit code can be read from the status only if the command ended normally, hence the
  // assertion first.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 65);
  std::ifstream in(err);
  std::string line, more;
  std::getline(in, line);
  EXPECT_EQ(line, "huxsim: " + path + ": is damaged: its checksum does not match");
  // A second read must fail, which proves the message is a single line.
  EXPECT_FALSE(std::getline(in, more));
  EXPECT_FALSE(fs::exists(dir.path() / "s.json"));
}

}  // namespace
}  // namespace hux
