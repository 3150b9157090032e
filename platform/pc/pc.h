#pragma once
// The small PC under the game: one emulated clock, a VGA in mode 13h or text mode, the keyboard
// with its BIOS buffer, the timer with the BIOS tick count and the speaker, the BIOS and DOS
// services the game calls, a heap and a current directory. A Host shows, sounds and feeds it.

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host.h"
#include "platform/pc/files.h"
#include "platform/pc/heap.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/timing.h"

namespace hux {

// How the program ended: thrown by the default exit handler so that the stack unwinds to main,
// closing the host's window and audio on the way.
struct ProgramExit {
  int code;
};

struct TimeOfDay {
  std::uint8_t hours = 12, minutes = 0, seconds = 0, hundredths = 0;
};

struct PcConfig {
  // The files of the program's current directory, as the PC's owner gives them: a folder of the
  // host's disk (PosixFileSystem) or files in memory. Without any, the PC has no disk: every
  // open fails. The PC calls its refresh() at each vertical retrace.
  std::shared_ptr<FileSystem> fileSystem;
  std::uint32_t heapBytes = Heap::kDefaultCapacity;
  // The clock at power-on. The tick count starts at the first tick at or after the start of
  // that hundredth, and DOS reads the time from the tick count, so a reading at once gives the
  // time of that tick: this very time only when a tick falls in this hundredth (about one in
  // five and a half do), otherwise 1 to 5 hundredths later (past 23:59:59.94, midnight).
  TimeOfDay startTime;
};

// The CPU registers that the interrupt services read and write.
struct Registers {
  std::uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
  bool zeroFlag = false;

  std::uint8_t ah() const { return ax >> 8; }
  std::uint8_t al() const { return ax & 0xFF; }
  std::uint8_t bh() const { return bx >> 8; }
  std::uint8_t bl() const { return bx & 0xFF; }
  void setAh(std::uint8_t v) { ax = static_cast<std::uint16_t>((ax & 0x00FF) | (v << 8)); }
  void setAl(std::uint8_t v) { ax = static_cast<std::uint16_t>((ax & 0xFF00) | v); }
};

// A place in the PC's memories, as plain data: 0 for none, the VGA window from kVgaAddress on,
// the heap from kHeapAddress on, and kZeroSizeAddress for the block of every 0-byte request.
using PcAddress = std::uint32_t;
inline constexpr PcAddress kNoAddress = 0;
inline constexpr PcAddress kVgaAddress = 0x000A'0000;
inline constexpr PcAddress kHeapAddress = 0x8000'0000;
inline constexpr PcAddress kZeroSizeAddress = 0xFFFF'FFFF;

// Everything the PC holds between two instructions of the program, as plain data: the clock
// and its devices, the memories, the keyboard, the heap and the open files.
struct PcState {
  EmuTime now = 0;
  std::int64_t nextVsyncFrame = 0, nextPictureFrame = 0;
  std::uint64_t retraces = 0, keyReads = 0;
  EmuTime hostDue = 0, hostReached = 0;
  std::vector<InputEvent> heldEvents;
  bool interruptsEnabled = true;
  std::uint8_t pollSource = 0;
  std::uint32_t pollValue = 0;
  std::int32_t pollRepeats = 0;
  std::uint8_t mode = 0x03, scanLines = 2;
  std::vector<std::uint8_t> vram;   // 65,536 bytes
  std::vector<std::uint8_t> shown;  // 64,000 bytes
  std::array<std::uint8_t, 768> shownDac{}, dac{};
  EmuTime shownAt = 0;
  bool dacChanged = true, presentedOnce = false;
  std::uint8_t dacWriteIndex = 0, dacComponent = 0;
  std::int64_t startTicks = 0;
  std::uint16_t pitLatch = 0;
  bool pitLowNext = true;
  std::uint32_t pitDivisor = 0x10000;
  std::uint8_t port61 = 0;
  std::uint32_t soundingDivisor = 0;
  KeyboardState keyboard;
  HeapState heap;
  std::vector<OpenFileState> files;
  bool operator==(const PcState&) const = default;
};

// The PC's memories as they are, for a snapshot written without copying them first: the video
// memory, the monitor's last picture and the heap's bytes (those of HeapState::bytes).
struct PcMemories {
  std::span<const std::uint8_t> vram, shown, heap;
};

class Pc {
 public:
  static constexpr std::uint16_t kVgaSegment = 0xA000;
  static constexpr std::size_t kFrameBytes = 320 * 200;

  Pc(Host& host, PcConfig config = {});
  Pc(const Pc&) = delete;
  Pc& operator=(const Pc&) = delete;

  Host& host() { return host_; }

  // --- The clock. Every wait of the program comes through here.
  EmuTime now() const { return now_; }
  // Lets time run on to `t`: retraces show frames, the keyboard repeats, the host's input
  // arrives. Does nothing for a `t` in the past.
  void advanceTo(EmuTime t) {
    // Bus time between two device events needs no host: it only moves the clock.
    if (t < hostDue_) {
      if (t > now_) now_ = t;
      return;
    }
    runTo(t);
  }
  void advanceBy(EmuTime d) { advanceTo(now_ + d); }
  // Lets time run on until input arrives or a device changes something the program may be
  // polling for: the next retrace or the next key repeat, whichever comes first.
  void idle();

  // --- The CPU's interrupt flag. While it is clear, keys wait in the keyboard controller.
  void cli() { interruptsEnabled_ = false; }
  void sti();
  bool interruptsEnabled() const { return interruptsEnabled_; }

  // --- I/O ports: the VGA DAC (3C8h write index, 3C9h data), input status 1 (3DAh), the timer's
  // channel 2 and control (42h, 43h) and the speaker gate (61h). Each access takes bus time. A
  // program that reads the same port again and again without seeing a change is spinning; the
  // machine then lets time run to the moment the answer changes, which is what the spin would
  // have found.
  std::uint8_t in(std::uint16_t port);
  void out(std::uint16_t port, std::uint8_t value) {
    // A palette is 768 writes of the DAC's data port: that one takes the short way.
    if (port == 0x3C9) {
      pollSource_ = Poll::none;
      writeDacData(value);
      advanceBy(timing::kIoNs);
    } else {
      writePort(port, value);
    }
  }

  // The string form (REP OUTSB): `count` bytes from `bytes` to `port` in turn, exactly as that
  // many out() calls, bus time and the devices' events between them included.
  void outs(std::uint16_t port, const std::uint8_t* bytes, std::size_t count);

  // --- Memory the program addresses by segment: the VGA window at A000h (64 KiB, of which
  // mode 13h shows the first 64,000 bytes). nullptr for any other segment.
  std::uint8_t* segment(std::uint16_t seg);
  // A program that tells every write of its own to the VGA window (each through wroteAt, from
  // the first writesTold() on) lets the monitor compare only the rows written since its last
  // picture, not the whole picture, which mostly stands still between two frames of play. Any
  // other program is compared whole at every picture, so that a write to the window always
  // shows. A write that is told but lies elsewhere costs nothing.
  void writesTold() { writesTold_ = true; }
  void wroteAt(const void* first, std::size_t bytes) {
    const auto at = reinterpret_cast<std::uintptr_t>(first);
    const auto window = reinterpret_cast<std::uintptr_t>(vram_.data());
    if (bytes == 0 || at >= window + kFrameBytes || at + bytes <= window) return;
    const std::size_t from = at > window ? at - window : 0;
    const std::size_t to = std::min<std::size_t>(at + bytes - window, kFrameBytes);
    writtenTop_ = std::min(writtenTop_, static_cast<int>(from / 320));
    writtenBottom_ = std::max(writtenBottom_, static_cast<int>((to + 319) / 320));
  }
  // The BIOS tick count, the double word at 0040:006Ch, read as a program reads it.
  std::uint32_t biosTickCount();

  // --- Interrupt services.
  // 10h: AH 00h set mode (13h or 03h), AH 1Ah AL 00h display combination (AL 1Ah when a
  // display is attached), AH 12h BL 30h text scan lines.
  void int10(Registers& r);
  // 16h: AH 00h read a key (waits; AH scan code, AL character), AH 01h key waiting (zeroFlag
  // clear and AX the key when one is waiting, nothing consumed), AH 02h shift flags.
  void int16(Registers& r);
  // 21h: AH 2Ch get time (CH hours, CL minutes, DH seconds, DL hundredths), from the tick count.
  void int21(Registers& r);

  // --- The rest of DOS: the terminal, the heap, files and the way out.
  void writeLine(std::string_view text, bool error = false) { host_.textLine(text, error); }
  Heap& heap() { return heap_; }
  Files& files() { return files_; }
  // Ends the program with `code` through the exit handler; the default one throws ProgramExit.
  [[noreturn]] void exit(int code);
  void setExitHandler(std::function<void(int)> handler) { exitHandler_ = std::move(handler); }

  // --- What a debugger would see.
  std::uint8_t videoMode() const { return mode_; }
  std::uint8_t textScanLinesSetting() const { return scanLines_; }
  const std::array<std::uint8_t, 768>& dac() const { return dac_; }
  const std::uint8_t* frameBuffer() const { return vram_.data(); }
  bool inVerticalRetrace() const;
  Keyboard& keyboard() { return keyboard_; }
  // The tick count at the moment `t` (no bus time, no spin detection).
  std::uint32_t ticksAt(EmuTime t) const;
  TimeOfDay timeOfDay() const;
  std::uint64_t retraces() const { return retraces_; }
  // Keys taken out of the BIOS buffer so far.
  std::uint64_t keyReads() const { return keyReads_; }
  // The moment the host was last let reach: the input it holds for later lies after it.
  EmuTime hostReached() const { return hostReached_; }

  // --- Snapshots.
  // Where `p` lies: kNoAddress for nullptr, else a place in the VGA window or the heap (any
  // other pointer is a fault of the program: std::logic_error).
  PcAddress addressOf(const void* p) const;
  // The `size` bytes at `address`, or nullptr when they do not lie wholly in one memory (and
  // for kNoAddress).
  std::uint8_t* at(PcAddress address, std::uint32_t size);
  // The PC as plain data, into `state` (whose buffers are reused).
  void save(PcState& state) const;
  // The same without the memories (their vectors are left empty), which memories() shows.
  void saveAllButMemories(PcState& state) const;
  PcMemories memories() const { return {vram_, shown_, heap_.bytesInUse()}; }
  // Makes the PC `state`, and shows the host its mode, its speaker and its last picture again.
  // When the state cannot be this PC's (another heap, a file that cannot be opened, memories of
  // the wrong size) it says why and nothing is changed.
  std::optional<std::string> restore(const PcState& state);
  // Shows the host the PC's mode, tone and last picture, as a restore does: the host saw
  // another run until now.
  void showHostAgain();

 private:
  enum class Poll : std::uint8_t { none, status, ticks, keyCheck };
  // One call of the host's idle towards `t` and what it brought; returns with now() <= t, and
  // whether input arrived.
  bool step(EmuTime t);
  // Every port but the DAC's data port, bus time included.
  void writePort(std::uint16_t port, std::uint8_t value);
  void writeDacData(std::uint8_t value) {
    // Every frame sends the same palette again; only a different colour is a change to show.
    std::uint8_t& entry = dac_[dacWriteIndex_ * 3 + dacComponent_];
    if (entry != (value & 0x3F)) {
      entry = value & 0x3F;
      dacChanged_ = true;
    }
    if (++dacComponent_ == 3) {
      dacComponent_ = 0;
      ++dacWriteIndex_;  // wraps from 255 to 0, as the DAC's 8-bit index does
    }
  }
  // Data port writes that move only the clock: the DAC takes them as a run of its table.
  void writeDacRun(const std::uint8_t* bytes, std::size_t count);
  void runTo(EmuTime t);
  // What the program can see change: the next retrace or key repeat.
  EmuTime nextWakeEvent() const;
  // That, or the monitor taking its next picture.
  EmuTime nextDeviceEvent() const;
  // Whether this read of `source` is the third in a row to see `value`: a spinning poll.
  bool spinning(Poll source, std::uint32_t value);
  std::uint8_t status() const;
  void handle(const InputEvent& e);
  // The monitor takes its picture as a frame's display begins, at line 0 after the vertical
  // blanking, so colours written during the retrace show in that very frame, as on a VGA.
  void showPicture();
  // The bounding box of the pixels in rows [first, end) that differ from the picture last
  // presented.
  ScreenRect changedRect(int first, int end) const;
  void speakerChanged();
  void readKeyWord(Registers& r);

  Host& host_;
  EmuTime now_ = 0;
  std::int64_t nextVsyncFrame_ = 0;    // the frame whose vsync comes next
  std::int64_t nextPictureFrame_ = 0;  // the frame whose display begins next
  std::uint64_t retraces_ = 0;
  std::uint64_t keyReads_ = 0;
  EmuTime hostReached_ = 0;
  // Bus time accumulates without asking the host until this moment: a host call for every
  // microsecond of port access would cost more than the access itself.
  EmuTime hostDue_ = 0;
  std::vector<InputEvent> events_;
  std::vector<InputEvent> heldEvents_;  // arrived while interrupts were disabled
  bool interruptsEnabled_ = true;

  Poll pollSource_ = Poll::none;
  std::uint32_t pollValue_ = 0;
  int pollRepeats_ = 0;

  // VGA
  std::uint8_t mode_ = 0x03;
  std::uint8_t scanLines_ = 2;
  std::vector<std::uint8_t> vram_;
  // The picture and colours last presented; the host may keep pointers to them until the next.
  std::vector<std::uint8_t> shown_;
  std::array<std::uint8_t, 768> shownDac_{};
  std::array<std::uint8_t, 768> dac_{};
  EmuTime shownAt_ = 0;
  bool dacChanged_ = true;
  bool presentedOnce_ = false;
  // The rows of the window written since the last picture, as far as the program tells.
  bool writesTold_ = false;
  int writtenTop_ = 0, writtenBottom_ = 200;
  std::uint8_t dacWriteIndex_ = 0;
  std::uint8_t dacComponent_ = 0;

  // Timer
  std::int64_t startTicks_ = 0;
  std::uint16_t pitLatch_ = 0;
  bool pitLowNext_ = true;
  std::uint32_t pitDivisor_ = 0x10000;
  std::uint8_t port61_ = 0;
  std::uint32_t soundingDivisor_ = 0;

  Keyboard keyboard_;
  Heap heap_;
  Files files_;
  std::function<void(int)> exitHandler_;
};

}  // namespace hux
