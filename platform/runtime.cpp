/*
 * Gives the game its sound, keys, chance, files and memory by way of the emulated PC. Tones go
 * through the ports, keys and the clock through BIOS and DOS interrupts, and files and heap blocks
 * through the machine's own services. Between calls it keeps the second half of a two-part key,
 * the random seed and any draws set in advance.
 */
#include "platform/runtime.h"

#include <cmath>
#include <string>

#include "platform/pc/timing.h"

namespace hux {

void Runtime::toneOn(std::uint16_t hz) {
  if (hz == 0) {
    toneOff();
    return;
  }
  std::uint32_t divisor = static_cast<std::uint32_t>(timing::kPitHz / hz);
  // Below 19 Hz the divisor no longer fits the timer's 16 bits; the lowest tone it makes is it.
  if (divisor > 0xFFFF) divisor = 0xFFFF;
  pc_.out(0x43, 0xB6);  // channel 2, low byte then high byte, square wave
  // The order is fixed by the control byte above: the timer takes the first write as the low half.
  pc_.out(0x42, static_cast<std::uint8_t>(divisor & 0xFF));
  pc_.out(0x42, static_cast<std::uint8_t>(divisor >> 8));
  // Bits 0 and 1 open the timer's gate and connect it to the speaker; the port's other bits keep
  // their values.
  pc_.out(0x61, pc_.in(0x61) | 0x03);
}

void Runtime::toneOff() {
  pc_.out(0x61, pc_.in(0x61) & 0xFC);
}

void Runtime::delay(std::uint16_t ms) {
  pc_.advanceBy(EmuTime{ms} * kNsPerMs);
}

bool Runtime::keyWaiting() {
  // A scan code still owed by readKey() counts as a waiting key, though the BIOS no longer holds
  // it.
  if (pendingScan_) return true;
  Registers r;
  r.setAh(0x01);
  pc_.int16(r);
  return !r.zeroFlag;
}

std::uint8_t Runtime::readKey() {
  if (pendingScan_) {
    std::uint8_t scan = *pendingScan_;
    pendingScan_.reset();
    return scan;
  }
  Registers r;
  r.setAh(0x00);
  pc_.int16(r);
  // A key without a character is told in two calls, first 0 and then its scan code: Up gives 0 and
  // then 0x48.
  if (r.al() == 0) pendingScan_ = r.ah();
  return r.al();
}

void Runtime::seedFromTimeOfDay() {
  Registers r;
  r.setAh(0x2C);
  pc_.int21(r);
  // DOS gives hour and minute in CX, second and hundredths in DX: 13:05:30.25 makes 0x0D051E19.
  seed_ = (std::uint32_t{r.cx} << 16) | r.dx;
}

std::int32_t Runtime::random(std::int32_t n) {
  if (n <= 0) return 0;
  if (!draws_.empty()) {
    // Once the list runs out, its last draw repeats. The seed is left alone meanwhile.
    std::int32_t v = draws_[std::min(nextDraw_, draws_.size() - 1)];
    ++nextDraw_;
    // Brings a negative draw into range as well: -1 with n = 6 gives 5.
    return ((v % n) + n) % n;
  }
  // A linear congruential generator whose high bits pick the number: the same seed always
  // gives the same draws.
  seed_ = seed_ * 134775813u + 1u;
  // Scales the seed to 0 up to n - 1: a seed of 0x80000000, half the range, gives 3 for n = 6.
  return static_cast<std::int32_t>((std::uint64_t{seed_} * static_cast<std::uint32_t>(n)) >> 32);
}

void Runtime::setRandomDraws(std::vector<std::int32_t> draws) {
  // An empty list hands random() back to the generator.
  draws_ = std::move(draws);
  nextDraw_ = 0;
}

std::int32_t Runtime::roundHalfEven(double x) {
  double down = std::floor(x);
  double rest = x - down;
  double r = down;
  // An exact half goes to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2.
  if (rest > 0.5 || (rest == 0.5 && std::fmod(down, 2.0) != 0.0)) r = down + 1.0;
  return static_cast<std::int32_t>(r);
}

std::optional<FileHandle> Runtime::open(const PString& name) {
  if (auto h = pc_.files().open(name.view().substr(0, kMaxFileName))) return FileHandle{*h};
  return std::nullopt;
}

std::size_t Runtime::read(FileHandle f, void* into, std::size_t count) {
  const std::size_t n = pc_.files().read(f.dos, into, count);
  // Reports the bytes that really arrived, which may be fewer than count.
  pc_.wroteAt(into, n);
  return n;
}

std::int32_t Runtime::fileSize(FileHandle f) {
  // A size that cannot be had reads as 0, the same as an empty file.
  return static_cast<std::int32_t>(pc_.files().size(f.dos).value_or(0));
}

std::int32_t Runtime::filePosition(FileHandle f) {
  return static_cast<std::int32_t>(pc_.files().position(f.dos).value_or(0));
}

bool Runtime::seek(FileHandle f, std::int32_t position) {
  // Refused before the cast, which would turn it into a huge offset.
  if (position < 0) return false;
  return pc_.files().seek(f.dos, static_cast<std::uint32_t>(position));
}

void Runtime::close(FileHandle f) {
  pc_.files().close(f.dos);
}

std::uint8_t* Runtime::reserve(std::uint16_t size) {
  if (std::uint8_t* block = pc_.heap().reserve(size)) return block;
  writeErrorLine("Runtime error " + std::to_string(kHeapOverflowCode) + ": out of memory (" +
                 std::to_string(size) + " bytes asked for, " +
                 std::to_string(pc_.heap().largestFreeBlock()) + " free)");
  // No value is returned after this, so exit() must not come back.
  exit(kHeapOverflowCode);
}

void Runtime::release(void* block, std::uint16_t size) {
  if (pc_.heap().release(block, size)) return;
  writeErrorLine("Runtime error " + std::to_string(kInvalidPointerCode) +
                 ": invalid pointer operation");
  exit(kInvalidPointerCode);
}

}  // namespace hux
