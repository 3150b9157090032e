#pragma once
// What SDL does not tell about a window on an X server: the connection's descriptor to sleep
// on, whether a window manager runs, and a window that another program destroyed. Internal to
// the SDL host.

#include <SDL.h>

#include <memory>

namespace hux {

class X11Link {
 public:
  // nullptr unless `window` is on X11.
  static std::unique_ptr<X11Link> of(SDL_Window* window);

  // The connection's file descriptor: readable when the server sent something.
  int fd() const { return fd_; }
  // Events already read from the connection and waiting in the client's queue, which the
  // descriptor no longer announces.
  bool queued() const;
  // Whether a window manager (one that follows the desktop's common hints) runs: without one,
  // nobody carries out a request for full screen.
  bool hasWindowManager() const;
  // The window was destroyed by someone else: an error about it arrived (and was swallowed,
  // as every later one is), or `msg` says so.
  bool gone() const;
  bool destroyedBy(const SDL_SysWMmsg& msg) const;
  // Waits for the server's answers to everything sent so far, errors included.
  void settle() const;
  // Errors that arrive between the two calls are swallowed; untrapErrors() waits for the
  // server's answers to what was sent in between and tells whether none of them was an error.
  void trapErrors() const;
  bool untrapErrors() const;

  // The connection (an Xlib Display) and the window.
  void* display() const { return display_; }
  unsigned long window() const { return window_; }

 private:
  X11Link() = default;
  void* display_ = nullptr;
  unsigned long window_ = 0;
  int fd_ = -1;
};

}  // namespace hux
