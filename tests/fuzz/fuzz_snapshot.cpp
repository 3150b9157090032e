// Fuzz target: bytes as a snapshot file and as a snapshot's state. The file's reader either
// gives a state or says why not; the state's reader either gives a snapshot that writes back to
// the very bytes it was read from, or says why not; and a snapshot it gives is either refused by
// a program or restored and played on, with no data files at all, until the run stops.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/player/snapshot_file.h"
#include "program/headless_game.h"
#include "program/snapshot.h"
#include "tests/fuzz/fuzz_machine.h"

namespace {

using hux::fuzz::require;

void playOn(std::span<const std::uint8_t> bytes) {
  hux::DecodedSnapshot decoded = hux::decodeSnapshot(bytes);
  if (!decoded.snapshot) {
    require(!decoded.error.empty());
    return;
  }
  std::vector<std::uint8_t> again;
  hux::encodeSnapshot(*decoded.snapshot, again);
  require(std::equal(again.begin(), again.end(), bytes.begin(), bytes.end()));

  const hux::Snapshot& s = *decoded.snapshot;
  // A program is made with the state's heap, so that the restore is tried, but not with one of
  // gigabytes a changed byte asks for: a program of the usual heap refuses that state instead.
  constexpr std::uint32_t kLargestHeap = 16u << 20;
  const std::uint32_t heap =
      s.pc.heap.capacity <= kLargestHeap ? s.pc.heap.capacity : hux::Heap::kDefaultCapacity;
  hux::HeadlessGame m({.display = true, .audio = true, .stopAt = s.pc.now + 200 * hux::kNsPerMs},
                      {.fileSystem = std::make_shared<hux::MemoryFileSystem>(), .heapBytes = heap});
  if (hux::restoreSnapshot(m.program, s)) return;
  try {
    m.program.resume();
  } catch (const hux::HostStop&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::span<const std::uint8_t> input(data, size);
  // The seeds are states of this version taken on no data in particular: digest 0.
  hux::player::StateRead read = hux::player::parseSnapshotFile(input, {hux::Game::kVersion, 0});
  require(read.state.has_value() != !read.why.empty());
  if (read.state) playOn(*read.state);
  playOn(input);
  return 0;
}
