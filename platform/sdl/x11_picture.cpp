#include "platform/sdl/x11_picture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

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
  auto* image = static_cast<XImage*>(image_);
  const auto w = static_cast<unsigned>(part.w), h = static_cast<unsigned>(part.h);
  if (static_cast<std::size_t>(part.w) * static_cast<std::size_t>(part.h) * 4 <= kCopiedBytes) {
    // Written into the request itself: there is nothing for the server to say afterwards, and
    // nothing of the host's to read then.
    XPutImage(d, window_, static_cast<GC>(gc_), image, part.x, part.y, part.x, part.y, w, h);
  } else {
    sentAt_ = NextRequest(d);
    XShmPutImage(d, window_, static_cast<GC>(gc_), image, part.x, part.y, part.x, part.y, w, h,
                 True);
    sent_ = true;
  }
  XFlush(d);
}

}  // namespace hux
