// How long a program takes from its start to its first picture that is not all black: it starts
// the command, reads the whole screen back (XGetImage) every millisecond, and prints the seconds
// from the start to the first reading with a pixel that is not black. The command is then ended
// (SIGTERM) and waited for. Run it on a display of its own whose empty screen is black
// (Xvfb -br). The command's standard output goes to /dev/null.
//   first_picture [--timeout SECONDS] COMMAND [ARG...]
// Exit code 0 with the seconds on standard output; 1 when no picture came within the timeout.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

double now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

bool anyColour(XImage* image) {
  if (image->bits_per_pixel == 32) {
    // The usual depth-24 screen: four bytes a pixel, read straight, the eight spare bits aside.
    for (int y = 0; y < image->height; ++y) {
      const char* row = image->data + static_cast<long>(y) * image->bytes_per_line;
      for (int x = 0; x < image->width; ++x) {
        std::uint32_t p;
        std::memcpy(&p, row + 4 * x, 4);
        if ((p & image->red_mask) | (p & image->green_mask) | (p & image->blue_mask)) return true;
      }
    }
    return false;
  }
  for (int y = 0; y < image->height; ++y) {
    for (int x = 0; x < image->width; ++x) {
      if ((XGetPixel(image, x, y) & 0xFFFFFFu) != 0) return true;
    }
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  int first = 1;
  double timeout = 20;
  if (argc > 2 && std::strcmp(argv[1], "--timeout") == 0) {
    timeout = std::atof(argv[2]);
    first = 3;
  }
  if (first >= argc) {
    std::fprintf(stderr, "usage: first_picture [--timeout SECONDS] COMMAND [ARG...]\n");
    return 64;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "first_picture: no display\n");
    return 1;
  }
  const Window root = DefaultRootWindow(display);
  XWindowAttributes screen{};
  XGetWindowAttributes(display, root, &screen);

  const double start = now();
  const pid_t child = fork();
  if (child == 0) {
    // Only the seconds on standard output: what the command writes is not ours to pass on.
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, STDOUT_FILENO);
    execvp(argv[first], argv + first);
    std::perror(argv[first]);
    _exit(127);
  }
  int code = 1;
  while (now() - start < timeout) {
    XImage* image = XGetImage(display, root, 0, 0, static_cast<unsigned>(screen.width),
                              static_cast<unsigned>(screen.height), AllPlanes, ZPixmap);
    const double at = now();
    const bool seen = image && anyColour(image);
    if (image) XDestroyImage(image);
    if (seen) {
      std::printf("%.3f\n", at - start);
      code = 0;
      break;
    }
    if (waitpid(child, nullptr, WNOHANG) == child) {
      std::fprintf(stderr, "first_picture: %s ended before showing a picture\n", argv[first]);
      XCloseDisplay(display);
      return 1;
    }
    usleep(1000);
  }
  kill(child, SIGTERM);
  waitpid(child, nullptr, 0);
  XCloseDisplay(display);
  return code;
}
