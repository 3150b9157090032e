// Leaves the X server as a window manager that died leaves it: the root window's
// _NET_SUPPORTING_WM_CHECK names the manager's check window, which named itself, and which
// went with the manager's connection when this program ends.

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <initializer_list>

int main() {
  Display* d = XOpenDisplay(nullptr);
  if (!d) {
    std::fprintf(stderr, "dead_window_manager: no display\n");
    return 1;
  }
  const Window root = DefaultRootWindow(d);
  const Window check = XCreateSimpleWindow(d, root, 0, 0, 1, 1, 0, 0, 0);
  const Atom atom = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
  for (Window w : {root, check}) {
    XChangeProperty(d, w, atom, XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&check), 1);
  }
  XSync(d, False);
  std::printf("0x%lx\n", check);
  XCloseDisplay(d);
  return 0;
}
