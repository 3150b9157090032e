#include "platform/sdl/sdl_screen.h"

#include "platform/sdl/note_font.h"

#include <algorithm>
#include <cstring>

namespace hux {

namespace {

constexpr int kW = SharpScaler::kWidth;
constexpr int kH = SharpScaler::kHeight;

// A DAC intensity of 6 bits as 8: the top bits repeat in the bottom ones, so 63 is full 255.
std::uint32_t dacTo8(std::uint8_t v) {
  v &= 0x3F;
  return static_cast<std::uint32_t>((v << 2) | (v >> 4));
}

bool isByteChannels32(const SDL_PixelFormat* f) {
  auto byteMask = [](std::uint32_t m) {
    return m == 0xFFu || m == 0xFF00u || m == 0xFF0000u || m == 0xFF000000u;
  };
  return f->BytesPerPixel == 4 && byteMask(f->Rmask) && byteMask(f->Gmask) && byteMask(f->Bmask);
}

// "Paused" in a font of 5 x 7 cells, a row a byte, the leftmost cell the highest of five bits.
constexpr std::array<std::array<std::uint8_t, 7>, 6> kPausedGlyphs = {{
    {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10},  // P
    {0x00, 0x00, 0x0E, 0x01, 0x0F, 0x11, 0x0F},  // a
    {0x00, 0x00, 0x11, 0x11, 0x11, 0x13, 0x0D},  // u
    {0x00, 0x00, 0x0F, 0x10, 0x0E, 0x01, 0x1E},  // s
    {0x00, 0x00, 0x0E, 0x11, 0x1F, 0x10, 0x0E},  // e
    {0x01, 0x01, 0x0D, 0x13, 0x11, 0x11, 0x0F},  // d
}};

// The word's cells as rectangles centred in the picture `r`, a cell about three picture
// pixels tall.
template <typename Fill>
void pausedText(const PictureRect& r, Fill fill) {
  const int cell = std::max(1, r.h * 3 / kH);
  const int w = (6 * 6 - 1) * cell, h = 7 * cell;
  const int x0 = r.x + (r.w - w) / 2, y0 = r.y + (r.h - h) / 2;
  for (std::size_t g = 0; g < kPausedGlyphs.size(); ++g) {
    for (int row = 0; row < 7; ++row) {
      for (int col = 0; col < 5; ++col) {
        if ((kPausedGlyphs[g][static_cast<std::size_t>(row)] >> (4 - col)) & 1) {
          fill(SDL_Rect{x0 + (static_cast<int>(g) * 6 + col) * cell, y0 + row * cell, cell, cell});
        }
      }
    }
  }
}

// The colour of DAC entry `i` as 0xRRGGBB; a paused picture is shown at 40 %.
std::uint32_t dacColour(const std::uint8_t* dac, std::size_t i, bool dim) {
  std::uint32_t r = dacTo8(dac[3 * i]), g = dacTo8(dac[3 * i + 1]), b = dacTo8(dac[3 * i + 2]);
  if (dim) {
    r = r * 2 / 5;
    g = g * 2 / 5;
    b = b * 2 / 5;
  }
  return r << 16 | g << 8 | b;
}

}  // namespace

std::unique_ptr<SdlScreen> SdlScreen::open(const SdlHost::Options& options) {
  std::unique_ptr<SdlScreen> s(new SdlScreen);
  // The window surface goes straight to the desktop; letting SDL stretch it through a renderer
  // of its own would bring back the cost that path is there to avoid.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  const int x = options.x ? *options.x : static_cast<int>(SDL_WINDOWPOS_CENTERED);
  const int y = options.y ? *options.y : static_cast<int>(SDL_WINDOWPOS_CENTERED);
  s->window_ = SDL_CreateWindow(
      options.title.c_str(), x, y, std::max(kMinWindowWidth, options.width),
      std::max(kMinWindowHeight, options.height), SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!s->window_) return nullptr;
  SDL_SetWindowMinimumSize(s->window_, kMinWindowWidth, kMinWindowHeight);
  if (options.icon.rgba) {
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<std::uint8_t*>(options.icon.rgba), options.icon.width, options.icon.height, 32,
        4 * options.icon.width, SDL_PIXELFORMAT_RGBA32);
    if (icon) {
      SDL_SetWindowIcon(s->window_, icon);
      SDL_FreeSurface(icon);
    }
  }
  s->scale_ = options.scale;
  // No OpenGL unless asked for: where the only GL is a software rasteriser, merely finding
  // that out starts its threads and maps its driver.
  if (options.presenter == SdlHost::Presenter::renderer) s->openRenderer();
  if (!s->renderer_) {
    // On X11 the host's own picture in shared memory, sent without a round trip to the server.
    s->x11_ = X11Link::of(s->window_);
    s->sharing_ = s->x11_ != nullptr;
    if (s->sharing_ && !s->surface()) s->sharing_ = false;
  }
  // Some video drivers have no window surface of their own (Wayland, for one); a renderer on
  // the CPU is dearer, but it shows the picture.
  if (!s->renderer_ && !s->sharing_ && !SDL_GetWindowSurface(s->window_) && !s->openRenderer()) {
    return nullptr;
  }
  // Only now: an OpenGL renderer makes SDL create the window anew, and the first one's end is no
  // sign of the second's.
  if (s->renderer_ || !s->x11_) s->x11_ = X11Link::of(s->window_);
  if (options.fullscreen) s->toggleFullscreen();
  s->redraw();
  return s;
}

SdlScreen::~SdlScreen() {
  shared_.reset();
  closeRenderer();
  if (staging_) SDL_FreeSurface(staging_);
  if (window_) SDL_DestroyWindow(window_);
  // The server's answer to destroying a window that another program already destroyed is an
  // error; it must arrive while our handler still takes it, not when SDL closes the connection
  // with Xlib's own handler back, which prints it and exits.
  if (x11_) x11_->settle();
}

bool SdlScreen::openRenderer() {
  // No SDL_RENDERER_PRESENTVSYNC: a present must not wait for the desktop's refresh, or it
  // would hold up the program's own retraces.
  renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (!renderer_) return false;
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(renderer_, &info);
  bool usable = (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0;
  if (usable) {
    picture_ =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, kW, kH);
    usable = picture_ != nullptr;
  }
  if (!usable) {
    closeRenderer();
    return false;
  }
  SDL_SetTextureScaleMode(picture_, SDL_ScaleModeNearest);
  rendererName_ = info.name;
  return true;
}

void SdlScreen::closeRenderer() {
  if (enlarged_) SDL_DestroyTexture(enlarged_);
  if (picture_) SDL_DestroyTexture(picture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  enlarged_ = picture_ = nullptr;
  renderer_ = nullptr;
  enlargedW_ = enlargedH_ = 0;
  rendererName_.clear();
}

std::string SdlScreen::presenterName() const {
  if (renderer_) return "renderer " + rendererName_;
  return sharing_ ? "shared memory" : "window surface";
}

bool SdlScreen::newsForSdl(bool read) {
  return !(sharing_ && shared_) || shared_->takeNotes(read);
}

SDL_Surface* SdlScreen::surface() {
  if (!sharing_) return SDL_GetWindowSurface(window_);
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  if (!shared_ || shared_->surface()->w != w || shared_->surface()->h != h) {
    shared_.reset();
    shared_ = X11Picture::open(*x11_, w, h);
    if (!shared_) {
      // The server took a picture before: SDL's surface will serve as well.
      sharing_ = false;
      return SDL_GetWindowSurface(window_);
    }
  }
  shared_->ready();
  return shared_->surface();
}

SDL_Surface* SdlScreen::drawnSurface() const {
  if (sharing_) return shared_ ? shared_->surface() : nullptr;
  return SDL_GetWindowSurface(window_);
}

void SdlScreen::send(const SDL_Rect* part) {
  if (sharing_) {
    SDL_Surface* s = shared_->surface();
    shared_->send(part ? *part : SDL_Rect{0, 0, s->w, s->h});
  } else if (part) {
    SDL_UpdateWindowSurfaceRects(window_, part, 1);
  } else {
    SDL_UpdateWindowSurface(window_);
  }
}

void SdlScreen::show(const std::uint8_t* pixels, const std::uint8_t* dac,
                     const ScreenRect& changed) {
  pixels_ = pixels;
  dac_ = dac;
  if (!graphics_) surfaceCurrent_ = false;
  graphics_ = true;
  draw(changed);
}

void SdlScreen::showBlack() {
  graphics_ = false;
  pixels_ = dac_ = nullptr;
  surfaceCurrent_ = false;
  redraw();
}

void SdlScreen::setPaused(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  surfaceCurrent_ = false;
  redraw();
}

void SdlScreen::setNote(std::string note) {
  if (note == note_) return;
  note_ = std::move(note);
  redraw();
}

void SdlScreen::redraw() {
  surfaceCurrent_ = false;
  draw({0, 0, kW, kH});
}

void SdlScreen::draw(ScreenRect changed) {
  if (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) {
    surfaceCurrent_ = false;  // drawn whole when restored
    return;
  }
  if (x11_ && x11_->gone()) return;
  if (renderer_) {
    drawRenderer();
  } else {
    drawSurface(changed);
  }
}

const std::uint32_t* SdlScreen::coloursFor(const SDL_PixelFormat* format) {
  // The DAC changes seldom (fades, a room's palette), and its 256 colours cost more to map each
  // picture than the few pixels of play that change.
  const bool same = colours_.format == format->format && !format->palette &&
                    colours_.paused == paused_ &&
                    std::memcmp(colours_.dac.data(), dac_, colours_.dac.size()) == 0;
  if (!same) {
    for (std::size_t i = 0; i < colours_.mapped.size(); ++i) {
      const std::uint32_t c = dacColour(dac_, i, paused_);
      colours_.mapped[i] = SDL_MapRGB(format, (c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF);
    }
    std::memcpy(colours_.dac.data(), dac_, colours_.dac.size());
    colours_.format = format->format;
    colours_.paused = paused_;
  }
  return colours_.mapped.data();
}

void SdlScreen::drawSurface(ScreenRect changed) {
  SDL_Surface* surface = this->surface();
  if (!surface) return;
  const PictureRect r = pictureRect(surface->w, surface->h, scale_);
  // A new surface (after a resize) starts undefined: the bars are painted once, then only the
  // part of the picture that changed is drawn and sent.
  // While a note shows, the picture under it is drawn whole each time, so that the band stays
  // over it.
  const bool whole =
      surface != lastSurface_ || r != lastRect_ || !surfaceCurrent_ || !note_.empty();
  if (whole) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  lastSurface_ = surface;
  lastRect_ = r;
  if (!graphics_) {
    surfaceCurrent_ = false;
    send(nullptr);
    return;
  }
  if (whole) changed = {0, 0, kW, kH};

  const bool direct = isByteChannels32(surface->format) && r.x >= 0 && r.y >= 0 &&
                      r.x + r.w <= surface->w && r.y + r.h <= surface->h;
  SDL_Surface* target = surface;
  if (!direct) {
    if (!staging_ || staging_->w != r.w || staging_->h != r.h) {
      if (staging_) SDL_FreeSurface(staging_);
      staging_ = SDL_CreateRGBSurfaceWithFormat(0, r.w, r.h, 32, SDL_PIXELFORMAT_ARGB8888);
      if (!staging_) return;
      changed = {0, 0, kW, kH};
      scaler_ = SharpScaler();
    }
    target = staging_;
  }
  const std::uint32_t* colours = coloursFor(target->format);
  if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) return;
  auto* base = static_cast<std::uint8_t*>(target->pixels);
  if (direct) base += static_cast<std::ptrdiff_t>(r.y) * target->pitch + r.x * 4;
  scaler_.resize(r.w, r.h, scale_);
  const PictureRect o = scaler_.scale(pixels_, colours, base, target->pitch, changed);
  if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
  SDL_Rect sent{r.x + o.x, r.y + o.y, o.w, o.h};
  if (!direct && o.w > 0) {
    SDL_Rect from{o.x, o.y, o.w, o.h};
    SDL_BlitSurface(staging_, &from, surface, &sent);
  }
  if (paused_) {
    const Uint32 white = SDL_MapRGB(surface->format, 255, 255, 255);
    pausedText(r, [&](SDL_Rect cell) { SDL_FillRect(surface, &cell, white); });
  }
  if (!note_.empty()) {
    const Uint32 black = SDL_MapRGB(surface->format, 0, 0, 0);
    const Uint32 white = SDL_MapRGB(surface->format, 255, 255, 255);
    auto fill = [&](Uint32 colour) {
      return [&, colour](NoteCell c) {
        SDL_Rect rect{c.x, c.y, c.w, c.h};
        SDL_FillRect(surface, &rect, colour);
      };
    };
    noteText(r, note_, fill(black), fill(white));
  }
  surfaceCurrent_ = true;
  if (whole) {
    send(nullptr);
  } else if (o.w > 0 && o.h > 0) {
    SDL_Rect bounds{0, 0, surface->w, surface->h};
    if (SDL_IntersectRect(&sent, &bounds, &sent)) send(&sent);
  }
}

void SdlScreen::drawRenderer() {
  int ow = 0, oh = 0;
  if (SDL_GetRendererOutputSize(renderer_, &ow, &oh) != 0 || ow <= 0 || oh <= 0) return;
  const PictureRect r = pictureRect(ow, oh, scale_);
  if (graphics_) {
    void* texels = nullptr;
    int pitch = 0;
    std::array<std::uint32_t, 256> rgb;
    for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = dacColour(dac_, i, paused_);
    if (SDL_LockTexture(picture_, nullptr, &texels, &pitch) == 0) {
      for (int y = 0; y < kH; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(texels) +
                                                     static_cast<std::ptrdiff_t>(y) * pitch);
        const std::uint8_t* src = pixels_ + y * kW;
        for (int x = 0; x < kW; ++x) row[x] = 0xFF000000u | rgb[src[x]];
      }
      SDL_UnlockTexture(picture_);
    }
    // The same two steps as the CPU scaler: nearest neighbour to a whole multiple, then linear.
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer_, &info);
    int mx = (r.w + kW - 1) / kW, my = (r.h + kH - 1) / kH;
    if (scale_ == Scale::smooth) mx = my = 1;
    if (info.max_texture_width > 0) mx = std::clamp(mx, 1, info.max_texture_width / kW);
    if (info.max_texture_height > 0) my = std::clamp(my, 1, info.max_texture_height / kH);
    if (!enlarged_ || enlargedW_ != kW * mx || enlargedH_ != kH * my) {
      if (enlarged_) SDL_DestroyTexture(enlarged_);
      enlarged_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                    kW * mx, kH * my);
      enlargedW_ = kW * mx;
      enlargedH_ = kH * my;
    }
    if (enlarged_) {
      SDL_SetTextureScaleMode(
          enlarged_, scale_ == Scale::nearest ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    }
    if (enlarged_ && SDL_SetRenderTarget(renderer_, enlarged_) == 0) {
      SDL_RenderCopy(renderer_, picture_, nullptr, nullptr);
      SDL_SetRenderTarget(renderer_, nullptr);
    }
  }
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  if (graphics_) {
    SDL_Rect rect{r.x, r.y, r.w, r.h};
    SDL_RenderCopy(renderer_, enlarged_ ? enlarged_ : picture_, nullptr, &rect);
    if (paused_) {
      SDL_SetRenderDrawColor(renderer_, 255, 255, 255, 255);
      pausedText(r, [&](SDL_Rect cell) { SDL_RenderFillRect(renderer_, &cell); });
    }
    if (!note_.empty()) {
      auto fill = [&](std::uint8_t v) {
        return [&, v](NoteCell c) {
          SDL_Rect rect{c.x, c.y, c.w, c.h};
          SDL_SetRenderDrawColor(renderer_, v, v, v, 255);
          SDL_RenderFillRect(renderer_, &rect);
        };
      };
      noteText(r, note_, fill(0), fill(255));
    }
  }
  SDL_RenderPresent(renderer_);
}

void SdlScreen::handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_WINDOWEVENT:
      if (e.window.windowID != SDL_GetWindowID(window_)) break;
      switch (e.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          if (!fullscreen() &&
              (e.window.data1 < kMinWindowWidth || e.window.data2 < kMinWindowHeight)) {
            // Only a window manager holds a window to its minimum; without one, or against
            // another program resizing it, the window takes its size back itself.
            SDL_SetWindowSize(window_, std::max(kMinWindowWidth, e.window.data1),
                              std::max(kMinWindowHeight, e.window.data2));
          }
          redraw();
          break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESTORED:
          redraw();  // everything is sent again, bars included
          break;
        default:
          break;
      }
      break;
    case SDL_RENDER_TARGETS_RESET:
      redraw();
      break;
    case SDL_RENDER_DEVICE_RESET:
      if (renderer_) {
        // Every texture went with the device.
        if (enlarged_) SDL_DestroyTexture(enlarged_);
        if (picture_) SDL_DestroyTexture(picture_);
        enlarged_ = nullptr;
        enlargedW_ = enlargedH_ = 0;
        picture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                     SDL_TEXTUREACCESS_STREAMING, kW, kH);
        if (!picture_) {
          closeRenderer();
        } else {
          SDL_SetTextureScaleMode(picture_, SDL_ScaleModeNearest);
        }
      }
      redraw();
      break;
    default:
      break;
  }
}

bool SdlScreen::fullscreen() const {
  return ownFullscreen_ || (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

void SdlScreen::toggleFullscreen() {
  const bool full = fullscreen();
  if (!full) {
    SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
    SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
  }
  if (x11_ && !x11_->hasWindowManager()) {
    // Nobody would carry out the request for full screen, and SDL would draw for the screen's
    // size into a window that kept its own: the host moves and sizes the window itself.
    if (!full) {
      SDL_Rect b{0, 0, 0, 0};
      const int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
      if (SDL_GetDisplayBounds(display, &b) != 0) return;
      SDL_SetWindowBordered(window_, SDL_FALSE);
      SDL_SetWindowPosition(window_, b.x, b.y);
      SDL_SetWindowSize(window_, b.w, b.h);
      ownFullscreen_ = true;
    } else {
      SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
      SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
      SDL_SetWindowBordered(window_, SDL_TRUE);
      ownFullscreen_ = false;
    }
  } else {
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  }
  SDL_ShowCursor(full ? SDL_ENABLE : SDL_DISABLE);
  redraw();
}

std::pair<int, int> SdlScreen::windowedSize() const {
  int w = windowed_.w, h = windowed_.h;
  if (!fullscreen()) SDL_GetWindowSize(window_, &w, &h);
  return {std::max(kMinWindowWidth, w), std::max(kMinWindowHeight, h)};
}
std::pair<int, int> SdlScreen::size() const {
  int w = 0, h = 0;
  if (renderer_) {
    SDL_GetRendererOutputSize(renderer_, &w, &h);
  } else if (SDL_Surface* s = drawnSurface()) {
    w = s->w;
    h = s->h;
  }
  return {w, h};
}

std::optional<std::uint32_t> SdlScreen::pixel(int x, int y) const {
  auto [w, h] = size();
  if (x < 0 || y < 0 || x >= w || y >= h) return std::nullopt;
  std::uint8_t r = 0, g = 0, b = 0;
  if (renderer_) {
    std::uint32_t v = 0;
    SDL_Rect at{x, y, 1, 1};
    if (SDL_RenderReadPixels(renderer_, &at, SDL_PIXELFORMAT_ARGB8888, &v, 4) != 0) {
      return std::nullopt;
    }
    return v & 0xFFFFFFu;
  }
  SDL_Surface* s = drawnSurface();
  if (!s || (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0)) return std::nullopt;
  std::uint32_t v = 0;
  const auto* p = static_cast<const std::uint8_t*>(s->pixels) +
                  static_cast<std::ptrdiff_t>(y) * s->pitch + x * s->format->BytesPerPixel;
  std::memcpy(&v, p, s->format->BytesPerPixel);
  if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
  SDL_GetRGB(v, s->format, &r, &g, &b);
  return std::uint32_t{r} << 16 | std::uint32_t{g} << 8 | b;
}

void SdlScreen::resize(int width, int height) {
  SDL_SetWindowSize(window_, std::max(kMinWindowWidth, width), std::max(kMinWindowHeight, height));
}

}  // namespace hux
