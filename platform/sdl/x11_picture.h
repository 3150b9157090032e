#pragma once
// The window's picture in memory shared with the X server (MIT-SHM): the host draws into it and
// sends a part of it without waiting for the server. A large part the server reads from the
// shared memory and says when it has; a small one (the figures of play) goes in the request
// itself, which costs less than reading the server's note. SDL's own window surface waits for
// the server's answer at every picture instead. Internal to the SDL host.

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/sdl/x11_link.h"

namespace hux {

class X11Picture {
 public:
  // A picture of `width` x `height` pixels for the link's window; nullptr where the server has
  // no shared memory (a server on another machine), the window's pixels are not 32-bit true
  // colour with a byte a channel, or the memory cannot be had.
  static std::unique_ptr<X11Picture> open(const X11Link& link, int width, int height);
  ~X11Picture();
  X11Picture(const X11Picture&) = delete;
  X11Picture& operator=(const X11Picture&) = delete;

  // The pixels, in the window's format. Draw into them only after ready().
  SDL_Surface* surface() const { return surface_; }
  // Waits until the server has read the last part sent: at most one is ever in flight. Nearly
  // always it has long since, and its note has come with the connection's other news.
  void ready();
  // A part of at most this many bytes is sent in the request, copied; a larger one the server
  // reads from the shared memory, and then says so. A copied part much larger than this would
  // fill the connection's buffer and wait for the server to empty it: a wake-up more.
  static constexpr std::size_t kCopiedBytes = 64 << 10;

  // Sends `part` (inside the picture) to the same place in the window, and returns at once.
  void send(const SDL_Rect& part);
  // Takes the server's notes that a part was read out of the head of Xlib's queue, after reading
  // what the connection has brought when `read`; whether anything else (input, the window's
  // news) is left in the queue.
  bool takeNotes(bool read);
  // Whether the server has yet to say that it read the last part sent, as far as the notes
  // read so far tell.
  bool inFlight() const;
  // Whether a part went out in its request since the connection was last read. The host leaves
  // the connection unwatched until its sleep ends then, as it must while a part is in flight
  // (the note would wake it a moment after every picture): a key pressed meanwhile is read when
  // the sleep ends, whichever way the part went.
  bool copiedSinceRead() const { return copiedSinceRead_; }

 private:
  X11Picture() = default;

  void* display_ = nullptr;
  unsigned long window_ = 0;
  void* gc_ = nullptr;
  void* image_ = nullptr;
  struct Segment;
  std::unique_ptr<Segment> segment_;
  SDL_Surface* surface_ = nullptr;
  std::uint8_t depth_ = 0;
  std::size_t copiedBytes_ = 0;       // kCopiedBytes, or less where the server takes less
  std::vector<std::uint8_t> copied_;  // a small part's rows, end to end
  int noteType_ = 0;                  // the event type of the server's note that a part was read
  unsigned long sentAt_ = 0;          // the request that sent the last part
  bool sent_ = false;
  bool copiedSinceRead_ = false;
};

}  // namespace hux
