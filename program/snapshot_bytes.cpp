// A snapshot as bytes: every field in a fixed order, little-endian, bools as 0 or 1, a list as
// its count and then its items. One set of field lists serves both ways.

#include <array>
#include <cstring>
#include <type_traits>

#include "program/snapshot.h"

namespace hux {

namespace {

// Thrown by the reader and the field lists at the first bad byte, and turned into
// DecodedSnapshot::error by decodeSnapshot(), so it does not leave this code.
struct Malformed {
  std::string why;
};

class VectorSink final : public SnapshotSink {
 public:
  explicit VectorSink(std::vector<std::uint8_t>& out) : out_(out) {}
  void put(const std::uint8_t* bytes, std::size_t n) override {
    out_.insert(out_.end(), bytes, bytes + n);
  }

 private:
  std::vector<std::uint8_t>& out_;
};

// The thousands of small fields are gathered and handed to the sink a few kilobytes at a time;
// the memory and the screens go to it as they are.
class Writer {
 public:
  // With `live`, the memories are written from there, not from the snapshot's vectors.
  explicit Writer(SnapshotSink& out, const PcMemories* live = nullptr) : out_(out), live_(live) {}
  // The last small fields reach the sink only here, so the sink must outlive the Writer, and its
  // output is complete only once the Writer is gone.
  ~Writer() { flush(); }
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  template <class T>
  requires std::is_integral_v<T>
  void operator()(const T& v) {
    using U = std::make_unsigned_t<T>;
    // Going through the unsigned type makes the shifts well defined for negative values: a 16-bit
    // -2 becomes 0xFFFE and is written as FE FF.
    auto u = static_cast<U>(v);
    std::uint8_t* b = room(sizeof(T));
    for (std::size_t i = 0; i < sizeof(T); ++i) b[i] = static_cast<std::uint8_t>(u >> (8 * i));
  }
  // Chosen over the integral template for a bool, which std::make_unsigned_t does not accept.
  void operator()(const bool& v) { *room(1) = v ? 1 : 0; }
  void operator()(const PString& s) {
    *room(1) = static_cast<std::uint8_t>(s.size());
    raw(s.view().data(), s.size());
  }
  void operator()(const std::string& s) {
    (*this)(static_cast<std::uint32_t>(s.size()));
    raw(s.data(), s.size());
  }
  void operator()(const Real6& r) { raw(r.bytes().data(), r.bytes().size()); }
  template <std::size_t N>
  void operator()(const std::array<std::uint8_t, N>& a) {
    raw(a.data(), N);
  }
  void operator()(const std::vector<std::uint8_t>& v) { bytes(v); }
  void memory(const std::vector<std::uint8_t>& v, std::span<const std::uint8_t> PcMemories::*live) {
    // With live memories the vector `v` is ignored, count included, so it may be empty; the bytes
    // come out as if it had been filled first.
    bytes(live_ ? live_->*live : std::span<const std::uint8_t>(v));
  }
  template <class T>
  void operator()(const std::optional<T>& v) {
    (*this)(v.has_value());
    if (v) (*this)(*v);
  }
  // A list of records, each written by `item`.
  template <class T, class Item>
  void list(const std::vector<T>& v, Item item) {
    (*this)(static_cast<std::uint32_t>(v.size()));
    for (const T& t : v) item(t);
  }

 private:
  void flush() {
    if (used_ > 0) out_.put(small_.data(), used_);
    used_ = 0;
  }
  // Fields of this size or more skip small_. It must not exceed small_.size(), or room() could
  // hand out space past the end even after a flush.
  static constexpr std::size_t kDirect = 256;
  // Room for `n` (at most kDirect) more bytes of small fields.
  std::uint8_t* room(std::size_t n) {
    // A small field is not split between two parts: with 4090 bytes used, 8 more would make 4098,
    // so the 4090 go out first and the field starts at 0. The pointer returned must be filled
    // before the next call.
    if (used_ + n > small_.size()) flush();
    std::uint8_t* at = small_.data() + used_;
    used_ += n;
    return at;
  }
  void raw(const void* p, std::size_t n) {
    if (n >= kDirect) {
      // What was gathered earlier has to go out first, or the large field would overtake the
      // fields before it.
      flush();
      out_.put(static_cast<const std::uint8_t*>(p), n);
    } else if (n != 0) {
      // An empty field's bytes may be no pointer at all (an empty vector's).
      std::memcpy(room(n), p, n);
    }
  }
  void bytes(std::span<const std::uint8_t> v) {
    (*this)(static_cast<std::uint32_t>(v.size()));
    raw(v.data(), v.size());
  }
  SnapshotSink& out_;
  const PcMemories* live_;
  std::array<std::uint8_t, 4096> small_;
  std::size_t used_ = 0;
};

class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> in) : in_(in) {}

  template <class T>
  requires std::is_integral_v<T>
  void operator()(T& v) {
    using U = std::make_unsigned_t<T>;
    const std::uint8_t* b = take(sizeof(T));
    U u = 0;
    // The inverse of the writer's loop: FE FF gives 0xFE | 0xFF << 8 = 0xFFFE, which is -2 as a
    // signed 16-bit value.
    for (std::size_t i = 0; i < sizeof(T); ++i) u = static_cast<U>(u | (U{b[i]} << (8 * i)));
    v = static_cast<T>(u);
  }
  void operator()(bool& v) {
    std::uint8_t b = *take(1);
    // Only the two bytes the writer makes are taken, so a decoded flag encodes to the same byte
    // again.
    if (b > 1) throw Malformed{"a flag that is neither 0 nor 1"};
    v = b == 1;
  }
  void operator()(PString& s) {
    std::uint8_t n = *take(1);
    const std::uint8_t* b = take(n);
    s.assign(std::string_view(reinterpret_cast<const char*>(b), n));
  }
  void operator()(std::string& s) {
    // The length is held against the bytes left before anything is allocated, so a wrong one
    // cannot ask for gigabytes.
    std::uint32_t n = count(1);
    const std::uint8_t* b = take(n);
    s.assign(reinterpret_cast<const char*>(b), n);
  }
  void operator()(Real6& r) {
    Real6::Bytes bytes;
    std::memcpy(bytes.data(), take(bytes.size()), bytes.size());
    r = Real6::fromBytes(bytes);
  }
  template <std::size_t N>
  void operator()(std::array<std::uint8_t, N>& a) {
    std::memcpy(a.data(), take(N), N);
  }
  void operator()(std::vector<std::uint8_t>& v) {
    std::uint32_t n = count(1);
    const std::uint8_t* b = take(n);
    v.assign(b, b + n);
  }
  // The member pointer is unused when reading; it is there so that one pcFields() serves the
  // Writer and the Reader.
  void memory(std::vector<std::uint8_t>& v, std::span<const std::uint8_t> PcMemories::*) {
    (*this)(v);
  }
  template <class T>
  void operator()(std::optional<T>& v) {
    bool has = false;
    (*this)(has);
    // Any value `v` held before is dropped, so an absent one reads back as empty and a present one
    // is filled from a fresh T.
    v.reset();
    if (!has) return;
    v.emplace();
    (*this)(*v);
  }
  template <class T, class Item>
  void list(std::vector<T>& v, Item item) {
    // Every item takes at least one byte: a count beyond the bytes left is no list.
    std::uint32_t n = count(1);
    v.clear();
    for (std::uint32_t i = 0; i < n; ++i) item(v.emplace_back());
  }
  bool atEnd() const { return at_ == in_.size(); }

 private:
  // A count of items of at least `itemBytes` bytes each, checked against the bytes left.
  std::uint32_t count(std::size_t itemBytes) {
    std::uint32_t n = 0;
    (*this)(n);
    // Multiplied in 64 bits, so a large count does not wrap in 32. With 10 bytes left and items of
    // 1 byte, a count of 10 passes and 11 is refused.
    if (std::uint64_t{n} * itemBytes > in_.size() - at_)
      throw Malformed{"a list longer than the file"};
    return n;
  }
  const std::uint8_t* take(std::size_t n) {
    // at_ never passes the end, so the subtraction cannot wrap, whereas at_ + n might. With 2
    // bytes left take(2) succeeds and leaves at_ at the end, where take(0) is still fine and
    // take(1) throws.
    if (n > in_.size() - at_) throw Malformed{"it ends too soon"};
    const std::uint8_t* p = in_.data() + at_;
    at_ += n;
    return p;
  }
  std::span<const std::uint8_t> in_;
  std::size_t at_ = 0;
};

// The field lists. `A` is the record, const when writing.

template <class IO, class A>
void actorFields(IO& io, A& a) {
  io(a.spriteFile);
  io(a.frame);
  io(a.x);
  io(a.y);
  io(a.frameMax);
  io(a.frameSplit);
  io(a.xMax);
  io(a.yMax);
  io(a.xMin);
  io(a.yMin);
  io(a.lives);
  io(a.dx);
  io(a.dy);
  io(a.active);
}

// A prop has frameFirst where an actor has frameSplit, and no lives, so the two need lists of
// their own.
template <class IO, class P>
void propFields(IO& io, P& p) {
  io(p.spriteFile);
  io(p.frame);
  io(p.x);
  io(p.y);
  io(p.frameMax);
  io(p.frameFirst);
  io(p.xMax);
  io(p.yMax);
  io(p.xMin);
  io(p.yMin);
  io(p.dx);
  io(p.dy);
  io(p.active);
}

template <class IO, class W>
void worldFields(IO& io, W& w) {
  // No count is written for the rooms, nor for their actors and props: the reader fills as many as
  // a newly made Snapshot has, so changing those numbers changes the format.
  for (auto& room : w.rooms) {
    io(room.background);
    io(room.exitX);
    io(room.exitOpen);
    for (auto& a : room.actors) actorFields(io, a);
    for (auto& p : room.props) propFields(io, p);
  }
  actorFields(io, w.hero);
  actorFields(io, w.mouse);
  actorFields(io, w.bombCreature);
  actorFields(io, w.rabbit);
  propFields(io, w.fallingObjectA);
  propFields(io, w.train);
  propFields(io, w.fallingObjectB);
  propFields(io, w.fallingObjectC);
  propFields(io, w.pickupA);
  propFields(io, w.pickupB);
  io(w.currentRoom);
  io(w.roomDone);
  io(w.gameWon);
  io(w.crawling);
  io(w.slowdown);
  io(w.lastKey);
  for (auto& f : w.clampFlags) io(f);
  io(w.fallClamped);
  io(w.slotIndex);
  io(w.backBuffer);
  io(w.backgroundBlock);
}

template <class IO, class E>
void eventFields(IO& io, E& e) {
  // A const record means writing. The kind cannot go through io() as an enum, which is no integral
  // type, so each way converts it by hand.
  if constexpr (std::is_const_v<E>) {
    io(static_cast<std::uint8_t>(e.kind));
  } else {
    std::uint8_t kind = 0;
    io(kind);
    // Checked before the cast, so e.kind does not get a number above quit's. A kind numbered after
    // quit would be written but refused here until this bound is moved.
    if (kind > static_cast<std::uint8_t>(InputEvent::Kind::quit))
      throw Malformed{"an unknown event"};
    e.kind = static_cast<InputEvent::Kind>(kind);
  }
  io(e.key);
  io(e.at);
  io(e.hostRepeat);
}

template <class IO, class K>
void keyboardFields(IO& io, K& k) {
  io(k.shift.leftShift);
  io(k.shift.rightShift);
  io(k.shift.ctrl);
  io(k.shift.alt);
  io(k.shift.capsLock);
  io(k.shift.numLock);
  io(k.shift.insert);
  io(k.shift.insertHeld);
  // The whole buffer is written, not just what lies between head and tail, so a restored keyboard
  // compares equal to the one saved.
  for (auto& w : k.buffer) io(w);
  io(k.head);
  io(k.tail);
  io(k.repeating);
  io(k.nextRepeat);
  for (auto& d : k.down) io(d);
}

template <class IO, class S>
void spanFields(IO& io, S& s) {
  io(s.offset);
  io(s.length);
}

template <class IO, class S>
void pcFields(IO& io, S& s) {
  io(s.now);
  io(s.nextVsyncFrame);
  io(s.nextPictureFrame);
  io(s.retraces);
  io(s.keyReads);
  io(s.hostDue);
  io(s.hostReached);
  // `auto&` lets the same lambda take a const item from the Writer and a new, changeable one from
  // the Reader.
  io.list(s.heldEvents, [&io](auto& e) { eventFields(io, e); });
  io(s.interruptsEnabled);
  io(s.pollSource);
  io(s.pollValue);
  io(s.pollRepeats);
  io(s.mode);
  io(s.scanLines);
  // The three memories go through io.memory() rather than io(), which is what lets encodeProgram()
  // put the program's own memories in place of the vectors. A plain io() here would write the
  // empty vector instead.
  io.memory(s.vram, &PcMemories::vram);
  io.memory(s.shown, &PcMemories::shown);
  io(s.shownDac);
  io(s.dac);
  io(s.shownAt);
  io(s.dacChanged);
  io(s.presentedOnce);
  io(s.dacWriteIndex);
  io(s.dacComponent);
  io(s.startTicks);
  io(s.pitLatch);
  io(s.pitLowNext);
  io(s.pitDivisor);
  io(s.port61);
  io(s.soundingDivisor);
  keyboardFields(io, s.keyboard);
  io(s.heap.capacity);
  io.memory(s.heap.bytes, &PcMemories::heap);
  io.list(s.heap.freeSpans, [&io](auto& span) { spanFields(io, span); });
  io.list(s.heap.usedSpans, [&io](auto& span) { spanFields(io, span); });
  io.list(s.files, [&io](auto& f) {
    io(f.handle);
    io(f.name);
    io(f.position);
  });
}

template <class IO, class S>
void snapshotFields(IO& io, S& s) {
  // Nothing in the bytes names a field, so their meaning rests on this order alone. Adding,
  // dropping or moving a line changes both ways together, but bytes encoded before are then
  // refused or misread.
  pcFields(io, s.pc);
  io(s.runtime.seed);
  io(s.runtime.pendingScan);
  io.list(s.runtime.draws, [&io](auto& d) { io(d); });
  io(s.runtime.nextDraw);
  io(s.display.masterPalette);
  io(s.display.lastFadeTick);
  for (auto& b : s.display.vblocks) {
    io(b.isFree);
    io(b.x);
    io(b.y);
    io(b.width);
    io(b.height);
    io(b.buffer);
  }
  io(s.display.targetBuffer);
  io(s.display.targetWidth);
  io(s.display.targetHeight);
  worldFields(io, s.game.world);
  io(s.game.drawSetCount);
  for (auto& f : s.game.drawSetFrames) io(f);
  for (auto& n : s.game.drawSetSizes) io(n);
  io(s.frame);
}

}  // namespace

void encodeSnapshot(const Snapshot& snapshot, std::vector<std::uint8_t>& bytes) {
  bytes.clear();
  VectorSink sink(bytes);
  encodeSnapshot(snapshot, sink);
}

void encodeSnapshot(const Snapshot& snapshot, SnapshotSink& sink) {
  // The Writer's destructor hands over the last part as this function returns, so a caller finds
  // everything in its sink.
  Writer w(sink);
  snapshotFields(w, snapshot);
}

void encodeProgram(Program& program, std::int64_t frame, Snapshot& scratch, SnapshotSink& sink) {
  // Afterwards `scratch` is not a whole snapshot, as its memories are left empty; it serves only
  // together with `live`.
  takeSnapshotAllButMemories(program, frame, scratch);
  const PcMemories live = program.pc.memories();
  Writer w(sink, &live);
  snapshotFields(w, scratch);
}

void encodeProgram(Program& program, std::int64_t frame, Snapshot& scratch,
                   std::vector<std::uint8_t>& bytes) {
  bytes.clear();
  // Made after the clear, so `bytes` keeps its capacity between calls but not its old content.
  VectorSink sink(bytes);
  encodeProgram(program, frame, scratch, sink);
}

DecodedSnapshot decodeSnapshot(std::span<const std::uint8_t> bytes) {
  DecodedSnapshot out;
  try {
    // Decoded into a local, so a failure halfway leaves out.snapshot empty rather than partly
    // filled. Success means only that the bytes are well formed; whether they fit a given program
    // is for restoreSnapshot() to check.
    Snapshot s;
    Reader r(bytes);
    snapshotFields(r, s);
    // A list that reads through but leaves bytes over does not match this format, so it is refused
    // as well.
    if (!r.atEnd()) throw Malformed{"bytes follow its end"};
    out.snapshot = std::move(s);
  } catch (const Malformed& m) {
    out.error = m.why;
  }
  return out;
}

}  // namespace hux
