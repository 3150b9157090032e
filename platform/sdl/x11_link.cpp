#include "platform/sdl/x11_link.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace hux {

namespace {

// The window whose errors mean it is gone, and whether it went. Xlib reports errors to one
// handler for the whole process; every other error goes on to the handler before ours.
std::atomic<unsigned long> watched{0};
std::atomic<bool> windowGone{false};
// A window asked about that may no longer exist: an error about it is the answer.
std::atomic<unsigned long> probed{0};
std::atomic<bool> probeFailed{false};
XErrorHandler previous = nullptr;
std::atomic<bool> trapping{false}, trapped{false};

int onError(Display* display, XErrorEvent* e) {
  const unsigned long p = probed.load();
  if (p != 0 && e->resourceid == p) {
    probeFailed = true;
    return 0;
  }
  const unsigned long w = watched.load();
  if (w != 0 && (e->resourceid == w || windowGone.load())) {
    // Drawing into a window that is no more: the program ends the way the close button ends it.
    windowGone = true;
    return 0;
  }
  if (trapping.load()) {
    trapped = true;
    return 0;
  }
  return previous ? previous(display, e) : 0;
}

// The connection itself is gone (another program killed it, say): nothing of the window is left
// to close, and Xlib gives no way back from here. The program ends as a closed window ends it.
int onIoError(Display*) {
  std::fflush(nullptr);
  std::_Exit(0);
}

}  // namespace

std::unique_ptr<X11Link> X11Link::of(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
  std::unique_ptr<X11Link> link(new X11Link);
  link->display_ = info.info.x11.display;
  link->window_ = info.info.x11.window;
  link->fd_ = ConnectionNumber(info.info.x11.display);
  watched = link->window_;
  windowGone = false;
  static bool installed = false;
  if (!installed) {
    previous = XSetErrorHandler(&onError);
    XSetIOErrorHandler(&onIoError);
    installed = true;
  }
  // DestroyNotify reaches SDL only as a window-manager message.
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  return link;
}

bool X11Link::queued() const {
  // The queue's length as it stands, without taking the connection's lock as XEventsQueued
  // does: only this thread uses the connection.
  return XQLength(static_cast<Display*>(display_)) > 0;
}

namespace {

// The window that `owner`'s _NET_SUPPORTING_WM_CHECK names, or None. An error (`owner` gone)
// counts as no answer.
Window supportingWindow(Display* d, Window owner, Atom check) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  probed = owner;
  probeFailed = false;
  const bool read = XGetWindowProperty(d, owner, check, 0, 1, False, XA_WINDOW, &type, &format,
                                       &count, &after, &data) == Success;
  probed = 0;
  Window named = None;
  if (read && !probeFailed && type == XA_WINDOW && format == 32 && count == 1 && data) {
    named = static_cast<Window>(*reinterpret_cast<unsigned long*>(data));
  }
  if (data) XFree(data);
  return named;
}

}  // namespace

bool X11Link::hasWindowManager() const {
  auto* d = static_cast<Display*>(display_);
  const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  // A manager that died leaves the root's property behind, naming a window that is gone: the
  // manager's own window must still exist and name itself.
  const Window named = supportingWindow(d, DefaultRootWindow(d), check);
  return named != None && supportingWindow(d, named, check) == named;
}

void X11Link::settle() const {
  XSync(static_cast<Display*>(display_), False);
}

void X11Link::trapErrors() const {
  XSync(static_cast<Display*>(display_), False);
  trapped = false;
  trapping = true;
}

bool X11Link::untrapErrors() const {
  XSync(static_cast<Display*>(display_), False);
  trapping = false;
  return !trapped.load();
}

bool X11Link::gone() const {
  return windowGone.load();
}

bool X11Link::destroyedBy(const SDL_SysWMmsg& msg) const {
  if (msg.subsystem != SDL_SYSWM_X11) return false;
  const XEvent& e = msg.msg.x11.event;
  if (e.type == DestroyNotify && e.xdestroywindow.window == window_) {
    windowGone = true;
    return true;
  }
  return false;
}

}  // namespace hux
