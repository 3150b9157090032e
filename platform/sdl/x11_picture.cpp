#include "platform/sdl/x11_picture.h"

#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

// Last: Xlib's header for extensions defines min and max as macros.
#include <X11/Xlibint.h>
#undef min
#undef max

namespace hux {

struct X11Picture::Segment {
  XShmSegmentInfo info{};
  bool attached = false;
};

std::unique_ptr<X11Picture> X11Picture::open(const X11Link& link, int width, int height) {
  auto* d = static_cast<Display*>(link.display());
  if (width <= 0 || height <= 0 || !XShmQueryExtension(d)) return nullptr;
  XWindowAttributes a{};
  // SDL picks a DirectColor visual where there is one (its gamma ramps use it); its pixels are
  // laid out as TrueColor's, which is what SDL's own window surface writes into it too.
  if (!XGetWindowAttributes(d, link.window(), &a) || !a.visual ||
      (a.visual->c_class != TrueColor && a.visual->c_class != DirectColor)) {
    return nullptr;
  }
  const Uint32 format = SDL_MasksToPixelFormatEnum(32, static_cast<Uint32>(a.visual->red_mask),
                                                   static_cast<Uint32>(a.visual->green_mask),
                                                   static_cast<Uint32>(a.visual->blue_mask), 0);
  if (format == SDL_PIXELFORMAT_UNKNOWN) return nullptr;

  std::unique_ptr<X11Picture> p(new X11Picture);
  p->display_ = d;
  p->window_ = link.window();
  p->segment_ = std::make_unique<Segment>();
  XShmSegmentInfo& info = p->segment_->info;
  info.shmid = -1;
  XImage* image =
      XShmCreateImage(d, a.visual, static_cast<unsigned>(a.depth), ZPixmap, nullptr, &info,
                      static_cast<unsigned>(width), static_cast<unsigned>(height));
  if (!image) return nullptr;
  p->image_ = image;
  if (image->bits_per_pixel != 32) return nullptr;
  info.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(image->bytes_per_line) * height,
                      IPC_CREAT | 0600);
  if (info.shmid < 0) return nullptr;
  void* memory = shmat(info.shmid, nullptr, 0);
  if (memory == reinterpret_cast<void*>(-1)) {
    shmctl(info.shmid, IPC_RMID, nullptr);
    info.shmid = -1;
    return nullptr;
  }
  info.shmaddr = image->data = static_cast<char*>(memory);
  info.readOnly = True;
  // A server that cannot reach the memory (on another machine, or in another namespace) refuses
  // the attach with an error, which must not end the program.
  link.trapErrors();
  XShmAttach(d, &info);
  p->segment_->attached = link.untrapErrors();
  // Marked for removal at once: it goes when both sides let go, however the program ends.
  shmctl(info.shmid, IPC_RMID, nullptr);
  if (!p->segment_->attached) return nullptr;
  p->noteType_ = XShmGetEventBase(d) + ShmCompletion;
  p->gc_ = XCreateGC(d, p->window_, 0, nullptr);
  p->surface_ = SDL_CreateRGBSurfaceWithFormatFrom(image->data, width, height, 32,
                                                   image->bytes_per_line, format);
  if (!p->gc_ || !p->surface_) return nullptr;
  p->depth_ = static_cast<std::uint8_t>(a.depth);
  // The server's longest request, in units of four bytes, less the request's own header.
  const std::size_t longest = std::size_t{xcb_get_maximum_request_length(XGetXCBConnection(d))} * 4;
  p->copiedBytes_ = std::min(kCopiedBytes, longest > 64 ? longest - 64 : 0);
  return p;
}

X11Picture::~X11Picture() {
  auto* d = static_cast<Display*>(display_);
  if (surface_) SDL_FreeSurface(surface_);
  if (segment_ && segment_->attached) {
    // The server may still be reading the last part.
    XShmDetach(d, &segment_->info);
    XSync(d, False);
  }
  if (gc_) XFreeGC(d, static_cast<GC>(gc_));
  if (auto* image = static_cast<XImage*>(image_)) {
    image->data = nullptr;  // the shared memory is not Xlib's to free
    XDestroyImage(image);
  }
  if (segment_ && segment_->info.shmaddr) shmdt(segment_->info.shmaddr);
}

bool X11Picture::inFlight() const {
  // Requests are served in order; the note of completion names the request that sent the part,
  // and Xlib keeps the last request the server is known to have served.
  return sent_ && static_cast<long>(LastKnownRequestProcessed(static_cast<Display*>(display_)) -
                                    sentAt_) < 0;
}

void X11Picture::ready() {
  if (!inFlight()) return;
  auto* d = static_cast<Display*>(display_);
  // The note may be waiting, unread, on the connection; else one round trip settles it.
  XEventsQueued(d, QueuedAfterReading);
  if (inFlight()) XSync(d, False);
  sent_ = false;
}

bool X11Picture::takeNotes(bool read) {
  auto* d = static_cast<Display*>(display_);
  // At most one read of the connection; the notes at the head of the queue are taken from it
  // without another (XCheckTypedEvent would read again, twice, for the one it does not find).
  int queued = XEventsQueued(d, read ? QueuedAfterReading : QueuedAlready);
  if (read) copiedSinceRead_ = false;
  XEvent next;
  for (; queued > 0; --queued) {
    XPeekEvent(d, &next);
    if (next.type != noteType_) return true;
    XNextEvent(d, &next);
  }
  return false;
}

void X11Picture::send(const SDL_Rect& part) {
  auto* d = static_cast<Display*>(display_);
  const auto w = static_cast<std::size_t>(part.w), h = static_cast<std::size_t>(part.h);
  if (w * h * 4 <= copiedBytes_) {
    // In the request itself, through XCB: Xlib's own flush would read the connection after
    // every picture, for nothing. The rows go end to end, as the request carries them.
    const std::size_t pitch = static_cast<std::size_t>(surface_->pitch);
    const auto* from = static_cast<const std::uint8_t*>(surface_->pixels) +
                       static_cast<std::size_t>(part.y) * pitch +
                       4 * static_cast<std::size_t>(part.x);
    copied_.resize(w * h * 4);
    for (std::size_t y = 0; y < h; ++y) std::memcpy(&copied_[y * w * 4], from + y * pitch, w * 4);
    xcb_connection_t* c = XGetXCBConnection(d);
    xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, static_cast<xcb_drawable_t>(window_),
                  static_cast<xcb_gcontext_t>(XGContextFromGC(static_cast<GC>(gc_))),
                  static_cast<std::uint16_t>(w), static_cast<std::uint16_t>(h),
                  static_cast<std::int16_t>(part.x), static_cast<std::int16_t>(part.y), 0, depth_,
                  static_cast<std::uint32_t>(copied_.size()), copied_.data());
    xcb_flush(c);
    copiedSinceRead_ = true;
    return;
  }
  XShmPutImage(d, window_, static_cast<GC>(gc_), static_cast<XImage*>(image_), part.x, part.y,
               part.x, part.y, static_cast<unsigned>(w), static_cast<unsigned>(h), True);
  // Its number, taken after: Xlib learns of the requests sent through XCB only as it queues
  // one of its own.
  sentAt_ = NextRequest(d) - 1;
  sent_ = true;
  // Sent without XFlush, which reads the connection after every write: the note is read with
  // the rest of the connection's news when the sleep ends.
  LockDisplay(d);
  _XSend(d, nullptr, 0);
  UnlockDisplay(d);
}

}  // namespace hux
