#pragma once
// The run-time services the game takes from its platform: speaker, delay, keys, random numbers,
// rounding, text lines, exit, files and heap. They sit on the emulated PC the way a Pascal
// run-time library sits on DOS and the BIOS.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/pc/pc.h"
#include "platform/pstring.h"

namespace hux {

struct FileHandle {
  int dos = 0;
};

// What the run-time services hold of their own, as plain data: the generator, the scan code
// of a key read half, and the list of draws to give instead of drawing.
struct RuntimeState {
  std::uint32_t seed = 0;
  std::optional<std::uint8_t> pendingScan;
  std::vector<std::int32_t> draws;
  std::uint64_t nextDraw = 0;
  bool operator==(const RuntimeState&) const = default;
};

class Runtime {
 public:
  // A name is opened by its first 79 characters, the longest path DOS takes.
  static constexpr std::size_t kMaxFileName = 79;
  // The exit code and line of the heap's own failure, as the Pascal run-time reports it.
  static constexpr int kHeapOverflowCode = 203;
  // The exit code of a release of a block the heap did not hand out.
  static constexpr int kInvalidPointerCode = 204;

  explicit Runtime(Pc& pc) : pc_(pc) {}
  Pc& pc() { return pc_; }

  // Speaker: a tone from timer 2 at `hz` until toneOff.
  void toneOn(std::uint16_t hz);
  void toneOff();
  // Returns after `ms` milliseconds of emulated time.
  void delay(std::uint16_t ms);

  // Whether a key can be read at once; consumes nothing and never waits.
  bool keyWaiting();
  // Waits for a key and returns its character; a key without one gives 0, and then its scan
  // code at the next call.
  std::uint8_t readKey();

  // Seeds the generator from the DOS time of day, to the hundredth.
  void seedFromTimeOfDay();
  // A whole number r with 0 <= r < n (0 for n <= 0).
  std::int32_t random(std::int32_t n);
  // From now on random() returns these numbers in turn, repeating the last one, instead of
  // drawing; each taken modulo n. An empty list goes back to drawing.
  void setRandomDraws(std::vector<std::int32_t> draws);

  // The nearest whole number; a value exactly halfway goes to the even neighbour.
  static std::int32_t roundHalfEven(double x);

  void writeLine(std::string_view text) { pc_.writeLine(text, false); }
  void writeErrorLine(std::string_view text) { pc_.writeLine(text, true); }
  [[noreturn]] void exit(int code) { pc_.exit(code); }

  // Files, by the first kMaxFileName characters of the name.
  std::optional<FileHandle> open(const PString& name);
  // Bytes read at the current position; fewer than `count` only at the end of the file.
  std::size_t read(FileHandle f, void* into, std::size_t count);
  std::int32_t fileSize(FileHandle f);  // 0 for a handle that is not open
  std::int32_t filePosition(FileHandle f);
  bool seek(FileHandle f, std::int32_t position);  // false for a negative position
  void close(FileHandle f);

  // Heap.
  std::int32_t largestFreeBlock() {
    return static_cast<std::int32_t>(pc_.heap().largestFreeBlock());
  }
  // A block of `size` bytes. With no room the program ends with the heap-overflow line and
  // kHeapOverflowCode.
  std::uint8_t* reserve(std::uint16_t size);
  // Gives back a block with its size. A block the heap did not hand out ends the program with
  // the invalid-pointer line and kInvalidPointerCode.
  void release(void* block, std::uint16_t size);

  void save(RuntimeState& state) const { state = {seed_, pendingScan_, draws_, nextDraw_}; }
  void restore(const RuntimeState& state) {
    seed_ = state.seed;
    pendingScan_ = state.pendingScan;
    draws_ = state.draws;
    nextDraw_ = static_cast<std::size_t>(state.nextDraw);
  }

 private:
  Pc& pc_;
  std::uint32_t seed_ = 0;
  std::optional<std::uint8_t> pendingScan_;
  std::vector<std::int32_t> draws_;
  std::size_t nextDraw_ = 0;
};

}  // namespace hux
