#include "platform/pc/pc.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <stdexcept>

#include "platform/pc/timing.h"

namespace hux {

namespace {

// The host is asked at least this often while only bus time passes.
constexpr EmuTime kHostQuantumNs = kNsPerMs;

std::int64_t hundredthsOf(const TimeOfDay& t) {
  std::int64_t hs =
      ((std::int64_t{t.hours} * 60 + t.minutes) * 60 + t.seconds) * 100 + t.hundredths;
  return std::clamp<std::int64_t>(hs, 0, timing::kHundredthsPerDay - 1);
}

}  // namespace

Pc::Pc(Host& host, PcConfig config)
    : host_(host),
      vram_(0x10000, 0),
      shown_(kFrameBytes, 0),
      heap_(config.heapBytes),
      files_(config.fileSystem ? std::move(config.fileSystem)
                               : std::make_shared<MemoryFileSystem>()) {
  exitHandler_ = [](int code) { throw ProgramExit{code}; };
  // The first tick at or after the start of the requested hundredth.
  std::int64_t hs = hundredthsOf(config.startTime);
  startTicks_ =
      (hs * timing::kTicksPerDay + timing::kHundredthsPerDay - 1) / timing::kHundredthsPerDay;
}

// ---------------------------------------------------------------------------------------------
// The clock

EmuTime Pc::nextWakeEvent() const {
  EmuTime next = timing::vsyncStart(nextVsyncFrame_);
  if (auto repeat = keyboard_.nextRepeat()) next = std::min(next, *repeat);
  return next;
}

EmuTime Pc::nextDeviceEvent() const {
  return std::min(nextWakeEvent(), timing::frameStart(nextPictureFrame_));
}

bool Pc::step(EmuTime t) {
  EmuTime next = std::min(t, nextDeviceEvent());
  bool input = false;
  if (next > now_) {
    events_.clear();
    EmuTime reached = std::clamp(host_.idle(now_, next, events_), now_, next);
    for (const InputEvent& e : events_) {
      now_ = std::clamp(e.at, now_, reached);
      keyboard_.repeatUntil(now_);
      handle(e);
    }
    input = !events_.empty();
    now_ = reached;
    hostReached_ = reached;
  }
  keyboard_.repeatUntil(now_);
  if (now_ >= timing::vsyncStart(nextVsyncFrame_)) {
    ++retraces_;
    // The disk is asked again whether the files changed once a frame, not at every open.
    files_.fileSystem().refresh();
    nextVsyncFrame_ = timing::frameAt(now_) + 1;
    if (timing::vsyncStart(nextVsyncFrame_ - 1) > now_) --nextVsyncFrame_;
  }
  if (now_ >= timing::frameStart(nextPictureFrame_)) {
    showPicture();
    nextPictureFrame_ = timing::frameAt(now_) + 1;
  }
  hostDue_ = std::min(now_ + kHostQuantumNs, nextDeviceEvent());
  return input;
}

void Pc::runTo(EmuTime t) {
  while (now_ < t) step(t);
}

void Pc::idle() {
  // The monitor's picture is taken on the way; the program waits on for what it can see.
  EmuTime wake = nextWakeEvent();
  while (!step(wake) && now_ < wake) {
  }
}

void Pc::handle(const InputEvent& e) {
  if (e.kind == InputEvent::Kind::quit) exit(0);
  if (e.hostRepeat) return;
  if (!interruptsEnabled_) {
    heldEvents_.push_back(e);
    return;
  }
  if (e.kind == InputEvent::Kind::keyDown) {
    keyboard_.keyDown(e.key, now_);
  } else {
    keyboard_.keyUp(e.key, now_);
  }
}

void Pc::sti() {
  interruptsEnabled_ = true;
  // The keyboard controller held its bytes; the keyboard interrupt takes them now.
  std::vector<InputEvent> held;
  held.swap(heldEvents_);
  for (InputEvent e : held) {
    e.at = now_;
    handle(e);
  }
  hostDue_ = std::min(hostDue_, nextDeviceEvent());
}

bool Pc::spinning(Poll source, std::uint32_t value) {
  if (source == pollSource_ && value == pollValue_) {
    ++pollRepeats_;
  } else {
    pollSource_ = source;
    pollValue_ = value;
    pollRepeats_ = 0;
  }
  return pollRepeats_ >= 2;
}

// ---------------------------------------------------------------------------------------------
// The VGA

bool Pc::inVerticalRetrace() const {
  std::int64_t k = timing::frameAt(now_);
  return now_ >= timing::vsyncStart(k) && now_ < timing::vsyncEnd(k);
}

std::uint8_t Pc::status() const {
  return inVerticalRetrace() ? 0x08 : 0x00;
}

void Pc::showPicture() {
  if (mode_ != 0x13 || !host_.watchesPictures()) return;
  // The monitor shows the frame buffer through the DAC; tell the host only about a change, and
  // which part of the picture it touched.
  ScreenRect changed;
  if (dacChanged_ || !presentedOnce_) {
    changed = {0, 0, 320, 200};
    std::memcpy(shown_.data(), vram_.data(), kFrameBytes);
    shownDac_ = dac_;
  } else {
    changed = writesTold_ ? changedRect(writtenTop_, writtenBottom_) : changedRect(0, 200);
    // A write the program did not tell would leave the picture stale: every run of the tests
    // built for debugging checks that none was missed.
    assert(!writesTold_ || changed == changedRect(0, 200));
    for (int y = changed.y; y < changed.y + changed.h; ++y) {
      std::memcpy(&shown_[y * 320 + changed.x], &vram_[y * 320 + changed.x], changed.w);
    }
  }
  // The window now holds the picture shown: no row differs from it until the next write.
  writtenTop_ = 200;
  writtenBottom_ = 0;
  if (changed.empty()) return;
  dacChanged_ = false;
  presentedOnce_ = true;
  shownAt_ = now_;
  host_.present(now_, shown_.data(), shownDac_.data(), changed);
}

namespace {

// The first and the last byte at which rows `a` and `b` of `n` bytes differ; the rows differ.
int firstDifference(const std::uint8_t* a, const std::uint8_t* b, int n) {
  int x = 0;
  while (x < n && a[x] == b[x]) ++x;
  return x;
}
int lastDifference(const std::uint8_t* a, const std::uint8_t* b, int n) {
  int x = n - 1;
  while (x > 0 && a[x] == b[x]) --x;
  return x;
}

}  // namespace

ScreenRect Pc::changedRect(int first, int end) const {
  constexpr int kW = 320;
  if (end <= first) return {};
  const int kH = end - first;
  const std::uint8_t* a = vram_.data() + first * kW;
  const std::uint8_t* b = shown_.data() + first * kW;
  // Rows are compared eight at a time, and one at a time only in the block that differs: half
  // the pictures of play change nothing, and the frame is then read in 25 compares.
  constexpr int kBlock = 8;
  auto same = [&](int row, int rows) {
    return std::memcmp(a + row * kW, b + row * kW, static_cast<std::size_t>(rows * kW)) == 0;
  };
  int top = 0;
  while (top < kH && same(top, std::min(kBlock, kH - top))) top += kBlock;
  if (top >= kH) return {};
  while (same(top, 1)) ++top;
  int bottom = kH - 1;
  while (bottom - kBlock >= top && same(bottom - kBlock + 1, kBlock)) bottom -= kBlock;
  while (bottom > top && same(bottom, 1)) --bottom;
  int left = firstDifference(a + top * kW, b + top * kW, kW);
  int right = lastDifference(a + top * kW, b + top * kW, kW);
  // Most rows differ nowhere outside the box found so far; a whole-block compare of the two
  // margins says so at once, and only a row that widens the box is searched byte by byte.
  for (int y = top + 1; y <= bottom; ++y) {
    const std::uint8_t* ra = a + y * kW;
    const std::uint8_t* rb = b + y * kW;
    if (left > 0 && std::memcmp(ra, rb, static_cast<std::size_t>(left)) != 0) {
      left = firstDifference(ra, rb, left);
    }
    if (right < kW - 1 && std::memcmp(ra + right + 1, rb + right + 1,
                                      static_cast<std::size_t>(kW - 1 - right)) != 0) {
      right = right + 1 + lastDifference(ra + right + 1, rb + right + 1, kW - 1 - right);
    }
  }
  return {left, first + top, right - left + 1, bottom - top + 1};
}

std::uint8_t* Pc::segment(std::uint16_t seg) {
  return seg == kVgaSegment ? vram_.data() : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Ports

std::uint8_t Pc::in(std::uint16_t port) {
  advanceBy(timing::kIoNs);
  switch (port) {
    case 0x3DA: {
      std::uint8_t v = status();
      if (spinning(Poll::status, v)) {
        std::int64_t k = timing::frameAt(now_);
        EmuTime edge;
        if (v & 0x08) {
          edge = timing::vsyncEnd(k);
        } else {
          edge = now_ < timing::vsyncStart(k) ? timing::vsyncStart(k) : timing::vsyncStart(k + 1);
        }
        advanceTo(edge);
        v = status();
        spinning(Poll::status, v);
      }
      return v;
    }
    case 0x61:
      pollSource_ = Poll::none;
      return port61_;
    default:
      pollSource_ = Poll::none;
      return 0xFF;
  }
}

void Pc::outs(std::uint16_t port, const std::uint8_t* bytes, std::size_t count) {
  if (port != 0x3C9) {
    for (std::size_t i = 0; i < count; ++i) out(port, bytes[i]);
    return;
  }
  // A write whose bus time ends short of hostDue_ only moves the clock, so those come in runs;
  // the one that reaches the host goes the single way, and the devices see it as ever.
  pollSource_ = Poll::none;
  while (count > 0) {
    std::size_t quick = 0;
    if (hostDue_ > now_) {
      quick = std::min(count, static_cast<std::size_t>((hostDue_ - now_ - 1) / timing::kIoNs));
    }
    writeDacRun(bytes, quick);
    now_ += static_cast<EmuTime>(quick) * timing::kIoNs;
    bytes += quick;
    count -= quick;
    if (count == 0) break;
    out(port, *bytes++);
    --count;
  }
}

void Pc::writeDacRun(const std::uint8_t* bytes, std::size_t count) {
  std::size_t at = std::size_t{dacWriteIndex_} * 3 + dacComponent_;
  while (count > 0) {
    // Up to the end of the table, where the 8-bit index wraps to colour 0.
    std::size_t n = std::min(count, dac_.size() - at);
    std::uint8_t* entries = dac_.data() + at;
    // Eight entries at a time: each byte keeps its six bits, and any bit that differs is a
    // change.
    constexpr std::uint64_t kSixBits = 0x3F3F3F3F3F3F3F3Full;
    std::uint64_t differ = 0;
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
      std::uint64_t v, old;
      std::memcpy(&v, bytes + i, 8);
      std::memcpy(&old, entries + i, 8);
      v &= kSixBits;
      differ |= old ^ v;
      std::memcpy(entries + i, &v, 8);
    }
    for (; i < n; ++i) {
      std::uint8_t v = bytes[i] & 0x3F;
      differ |= entries[i] ^ v;
      entries[i] = v;
    }
    if (differ != 0) dacChanged_ = true;
    at = (at + n) % dac_.size();
    bytes += n;
    count -= n;
  }
  dacWriteIndex_ = static_cast<std::uint8_t>(at / 3);
  dacComponent_ = static_cast<std::uint8_t>(at % 3);
}

void Pc::writePort(std::uint16_t port, std::uint8_t value) {
  pollSource_ = Poll::none;
  switch (port) {
    case 0x3C8:
      dacWriteIndex_ = value;
      dacComponent_ = 0;
      break;
    case 0x3C9:
      writeDacData(value);
      break;
    case 0x43:
      // Channel 2 with low byte then high byte: the speaker's divisor follows on port 42h.
      if ((value >> 6) == 2) pitLowNext_ = true;
      break;
    case 0x42:
      if (pitLowNext_) {
        pitLatch_ = value;
        pitLowNext_ = false;
      } else {
        pitLatch_ = static_cast<std::uint16_t>(pitLatch_ | (value << 8));
        pitDivisor_ = pitLatch_ == 0 ? 0x10000 : pitLatch_;
        pitLowNext_ = true;
        speakerChanged();
      }
      break;
    case 0x61:
      port61_ = value;
      speakerChanged();
      break;
    default:
      break;
  }
  advanceBy(timing::kIoNs);
}

void Pc::speakerChanged() {
  // The speaker sounds only with both the timer-2 gate (bit 0) and the speaker data (bit 1) on.
  std::uint32_t divisor = (port61_ & 0x03) == 0x03 ? pitDivisor_ : 0;
  if (divisor == soundingDivisor_) return;
  soundingDivisor_ = divisor;
  host_.speaker(now_, divisor);
}

// ---------------------------------------------------------------------------------------------
// The timer

std::uint32_t Pc::ticksAt(EmuTime t) const {
  return static_cast<std::uint32_t>((startTicks_ + timing::ticksIn(t)) % timing::kTicksPerDay);
}

std::uint32_t Pc::biosTickCount() {
  std::uint32_t v = ticksAt(now_);
  if (spinning(Poll::ticks, v)) {
    advanceTo(timing::tickStart(timing::ticksIn(now_) + 1));
    v = ticksAt(now_);
    spinning(Poll::ticks, v);
  }
  return v;
}

TimeOfDay Pc::timeOfDay() const {
  std::int64_t hs = std::int64_t{ticksAt(now_)} * timing::kHundredthsPerDay / timing::kTicksPerDay;
  TimeOfDay t;
  t.hundredths = static_cast<std::uint8_t>(hs % 100);
  t.seconds = static_cast<std::uint8_t>(hs / 100 % 60);
  t.minutes = static_cast<std::uint8_t>(hs / 6000 % 60);
  t.hours = static_cast<std::uint8_t>(hs / 360000);
  return t;
}

// ---------------------------------------------------------------------------------------------
// Interrupt services

void Pc::int10(Registers& r) {
  pollSource_ = Poll::none;
  switch (r.ah()) {
    case 0x00: {
      std::uint8_t mode = r.al() & 0x7F;
      if (mode != 0x13 && mode != 0x03) break;
      mode_ = mode;
      // Both modes start on an empty screen. The BIOS's default colours are not loaded: the
      // program sets its own before anything is drawn.
      std::fill(vram_.begin(), vram_.end(), std::uint8_t{0});
      dacWriteIndex_ = 0;
      dacComponent_ = 0;
      presentedOnce_ = false;
      host_.videoMode(now_, mode);
      break;
    }
    case 0x0F:
      r.setAl(mode_);
      r.setAh(mode_ == 0x13 ? 40 : 80);
      r.bx &= 0x00FF;
      break;
    case 0x12:
      if (r.bl() == 0x30 && r.al() <= 2) {
        scanLines_ = r.al();
        r.setAl(0x12);
      }
      break;
    case 0x1A:
      // Only an attached VGA answers the display-combination call; with no monitor, AL comes
      // back as it went in.
      if (r.al() == 0x00 && host_.hasDisplay()) {
        r.setAl(0x1A);
        r.bx = 0x0008;  // VGA with an analogue colour monitor, no second display
      }
      break;
    default:
      break;
  }
}

void Pc::readKeyWord(Registers& r) {
  // The BIOS enables interrupts while it waits, or no key could ever arrive.
  sti();
  while (!keyboard_.hasKey()) idle();
  pollSource_ = Poll::none;
  r.ax = keyboard_.pop();
  ++keyReads_;
}

void Pc::int16(Registers& r) {
  switch (r.ah()) {
    case 0x00:
      readKeyWord(r);
      break;
    case 0x01: {
      std::uint32_t seen = keyboard_.hasKey() ? 0x10000u | keyboard_.peek() : 0;
      if (spinning(Poll::keyCheck, seen)) {
        idle();
        seen = keyboard_.hasKey() ? 0x10000u | keyboard_.peek() : 0;
        spinning(Poll::keyCheck, seen);
      }
      r.zeroFlag = seen == 0;
      if (seen != 0) r.ax = static_cast<std::uint16_t>(seen);
      break;
    }
    case 0x02: {
      const ShiftState& s = keyboard_.shiftState();
      std::uint8_t flags = (s.rightShift ? 0x01 : 0) | (s.leftShift ? 0x02 : 0) |
                           (s.ctrl ? 0x04 : 0) | (s.alt ? 0x08 : 0) | (s.numLock ? 0x20 : 0) |
                           (s.capsLock ? 0x40 : 0) | (s.insert ? 0x80 : 0);
      r.setAl(flags);
      break;
    }
    default:
      break;
  }
}

void Pc::int21(Registers& r) {
  pollSource_ = Poll::none;
  if (r.ah() == 0x2C) {
    TimeOfDay t = timeOfDay();
    r.cx = static_cast<std::uint16_t>((t.hours << 8) | t.minutes);
    r.dx = static_cast<std::uint16_t>((t.seconds << 8) | t.hundredths);
    r.setAl(0);
  }
}

void Pc::exit(int code) {
  exitHandler_(code);
  // A handler that returns cannot resume the program; unwind all the same.
  throw ProgramExit{code};
}

// ---------------------------------------------------------------------------------------------
// Snapshots

PcAddress Pc::addressOf(const void* p) const {
  if (p == nullptr) return kNoAddress;
  if (p == Heap::zeroSizeBlock()) return kZeroSizeAddress;
  auto address = reinterpret_cast<std::uintptr_t>(p);
  auto vga = reinterpret_cast<std::uintptr_t>(vram_.data());
  if (address >= vga && address - vga <= vram_.size()) {
    return kVgaAddress + static_cast<PcAddress>(address - vga);
  }
  auto heap = reinterpret_cast<std::uintptr_t>(heap_.base());
  if (address >= heap && address - heap <= heap_.capacity()) {
    return kHeapAddress + static_cast<PcAddress>(address - heap);
  }
  throw std::logic_error("a pointer outside the PC's memories");
}

std::uint8_t* Pc::at(PcAddress address, std::uint32_t size) {
  if (address == kZeroSizeAddress) return size == 0 ? Heap::zeroSizeBlock() : nullptr;
  if (address >= kHeapAddress) {
    std::uint64_t offset = address - kHeapAddress;
    if (offset + size > heap_.capacity()) return nullptr;
    return heap_.base() + offset;
  }
  if (address >= kVgaAddress) {
    std::uint64_t offset = address - kVgaAddress;
    if (offset + size > vram_.size()) return nullptr;
    return vram_.data() + offset;
  }
  return nullptr;
}

void Pc::save(PcState& s) const {
  saveAllButMemories(s);
  s.vram.assign(vram_.begin(), vram_.end());
  s.shown.assign(shown_.begin(), shown_.end());
  heap_.save(s.heap);
}

void Pc::saveAllButMemories(PcState& s) const {
  s.now = now_;
  s.nextVsyncFrame = nextVsyncFrame_;
  s.nextPictureFrame = nextPictureFrame_;
  s.retraces = retraces_;
  s.keyReads = keyReads_;
  s.hostDue = hostDue_;
  s.hostReached = hostReached_;
  s.heldEvents = heldEvents_;
  s.interruptsEnabled = interruptsEnabled_;
  s.pollSource = static_cast<std::uint8_t>(pollSource_);
  s.pollValue = pollValue_;
  s.pollRepeats = pollRepeats_;
  s.mode = mode_;
  s.scanLines = scanLines_;
  s.vram.clear();
  s.shown.clear();
  s.shownDac = shownDac_;
  s.dac = dac_;
  s.shownAt = shownAt_;
  s.dacChanged = dacChanged_;
  s.presentedOnce = presentedOnce_;
  s.dacWriteIndex = dacWriteIndex_;
  s.dacComponent = dacComponent_;
  s.startTicks = startTicks_;
  s.pitLatch = pitLatch_;
  s.pitLowNext = pitLowNext_;
  s.pitDivisor = pitDivisor_;
  s.port61 = port61_;
  s.soundingDivisor = soundingDivisor_;
  s.keyboard = keyboard_.save();
  heap_.saveAllButBytes(s.heap);
  s.files = files_.save();
}

std::optional<std::string> Pc::restore(const PcState& s) {
  if (s.vram.size() != vram_.size() || s.shown.size() != shown_.size()) {
    return "video memory of another size";
  }
  if (s.pollSource > static_cast<std::uint8_t>(Poll::keyCheck)) return "an unknown poll";
  if (s.dacComponent > 2) return "a DAC component beyond blue";
  if (s.pitDivisor == 0 || s.pitDivisor > 0x10000 || s.soundingDivisor > 0x10000) {
    return "a timer divisor out of range";
  }
  if (s.startTicks < 0 || s.startTicks >= timing::kTicksPerDay) return "a tick count beyond a day";
  // Times far beyond any run would overflow the arithmetic of the devices' timing.
  constexpr EmuTime kLatest = EmuTime{1} << 52;
  auto sane = [&](EmuTime t) { return t >= 0 && t <= kLatest; };
  if (!sane(s.now) || !sane(s.hostDue) || !sane(s.hostReached) || !sane(s.shownAt) ||
      !sane(s.keyboard.nextRepeat)) {
    return "a moment beyond any run";
  }
  std::int64_t frame = timing::frameAt(s.now);
  if (s.nextVsyncFrame < 0 || s.nextVsyncFrame > frame + 2 || s.nextPictureFrame < 0 ||
      s.nextPictureFrame > frame + 2) {
    return "a frame of the monitor out of step with the clock";
  }
  if (s.pollRepeats < 0 || s.pollRepeats > 2) return "a poll repeated out of count";
  if (auto why = heap_.refusal(s.heap)) return why;
  if (auto name = files_.restore(s.files)) return "the file " + *name + " cannot be opened again";
  now_ = s.now;
  nextVsyncFrame_ = s.nextVsyncFrame;
  nextPictureFrame_ = s.nextPictureFrame;
  retraces_ = s.retraces;
  keyReads_ = s.keyReads;
  hostDue_ = s.hostDue;
  hostReached_ = s.hostReached;
  heldEvents_ = s.heldEvents;
  interruptsEnabled_ = s.interruptsEnabled;
  pollSource_ = static_cast<Poll>(s.pollSource);
  pollValue_ = s.pollValue;
  pollRepeats_ = s.pollRepeats;
  mode_ = s.mode;
  scanLines_ = s.scanLines;
  std::copy(s.vram.begin(), s.vram.end(), vram_.begin());
  std::copy(s.shown.begin(), s.shown.end(), shown_.begin());
  writtenTop_ = 0;
  writtenBottom_ = 200;
  shownDac_ = s.shownDac;
  dac_ = s.dac;
  shownAt_ = s.shownAt;
  dacChanged_ = s.dacChanged;
  presentedOnce_ = s.presentedOnce;
  dacWriteIndex_ = s.dacWriteIndex;
  dacComponent_ = s.dacComponent;
  startTicks_ = s.startTicks;
  pitLatch_ = s.pitLatch;
  pitLowNext_ = s.pitLowNext;
  pitDivisor_ = s.pitDivisor;
  port61_ = s.port61;
  soundingDivisor_ = s.soundingDivisor;
  keyboard_.restore(s.keyboard);
  heap_.restore(s.heap);
  showHostAgain();
  return std::nullopt;
}

void Pc::showHostAgain() {
  host_.videoMode(now_, mode_);
  host_.speaker(now_, soundingDivisor_);
  if (mode_ == 0x13 && presentedOnce_ && host_.hasDisplay()) {
    host_.present(shownAt_, shown_.data(), shownDac_.data(), {0, 0, 320, 200});
  }
}

}  // namespace hux
