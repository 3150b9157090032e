#include "platform/sdl/sdl_screen.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string_view>
#include <vector>

namespace hux {

namespace {

constexpr int kW = SharpScaler::kWidth;
constexpr int kH = SharpScaler::kHeight;

// A DAC intensity of 6 bits as 8: the top bits repeat in the bottom ones, so 63 is full 255.
std::uint32_t dacTo8(std::uint8_t v) {
  v &= 0x3F;
  return static_cast<std::uint32_t>((v << 2) | (v >> 4));
}

bool containsNoCase(std::string_view text, std::string_view word) {
  auto it = std::search(text.begin(), text.end(), word.begin(), word.end(), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) ==
           std::tolower(static_cast<unsigned char>(b));
  });
  return it != text.end();
}

// Whether the renderer's OpenGL runs on the CPU after all (Mesa's llvmpipe and its kin, under
// Xvfb or a desktop with no GPU driver): its flags still say "accelerated", but every texture
// copy is a CPU rasteriser's work, many times dearer than the host's own scaler.
bool onSoftwareGl(const SDL_RendererInfo& info) {
  if (!containsNoCase(info.name, "opengl")) return false;
  using GetString = const unsigned char* (*)(unsigned int);
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (!getString) return false;
  constexpr unsigned int kGlRenderer = 0x1F01;
  const unsigned char* name = getString(kGlRenderer);
  if (!name) return false;
  std::string_view gl(reinterpret_cast<const char*>(name));
  for (std::string_view soft : {"llvmpipe", "softpipe", "software", "swrast", "swiftshader"}) {
    if (containsNoCase(gl, soft)) return true;
  }
  return false;
}

bool isByteChannels32(const SDL_PixelFormat* f) {
  auto byteMask = [](std::uint32_t m) {
    return m == 0xFFu || m == 0xFF00u || m == 0xFF0000u || m == 0xFF000000u;
  };
  return f->BytesPerPixel == 4 && byteMask(f->Rmask) && byteMask(f->Gmask) && byteMask(f->Bmask);
}

}  // namespace

std::unique_ptr<SdlScreen> SdlScreen::open(const SdlHost::Options& options) {
  std::unique_ptr<SdlScreen> s(new SdlScreen);
  // The window surface goes straight to the desktop; letting SDL stretch it through a renderer
  // of its own would bring back the cost that path is there to avoid.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  s->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                SDL_WINDOWPOS_CENTERED, std::max(1, options.width),
                                std::max(1, options.height), SDL_WINDOW_RESIZABLE);
  if (!s->window_) return nullptr;
  switch (options.presenter) {
    case SdlHost::Presenter::automatic:
      s->openRenderer(true);
      break;
    case SdlHost::Presenter::renderer:
      s->openRenderer(false);
      break;
    case SdlHost::Presenter::windowSurface:
      break;
  }
  // Some video drivers have no window surface of their own (Wayland, for one); a renderer on
  // the CPU is dearer, but it shows the picture.
  if (!s->renderer_ && !SDL_GetWindowSurface(s->window_) && !s->openRenderer(false)) return nullptr;
  s->redraw();
  return s;
}

SdlScreen::~SdlScreen() {
  closeRenderer();
  if (staging_) SDL_FreeSurface(staging_);
  if (window_) SDL_DestroyWindow(window_);
}

bool SdlScreen::openRenderer(bool hardwareOnly) {
  // No SDL_RENDERER_PRESENTVSYNC: a present must not wait for the desktop's refresh, or it
  // would hold up the program's own retraces.
  renderer_ = SDL_CreateRenderer(window_, -1, hardwareOnly ? SDL_RENDERER_ACCELERATED : 0);
  if (!renderer_) return false;
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(renderer_, &info);
  bool usable = (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0;
  if (hardwareOnly) {
    usable = usable && (info.flags & SDL_RENDERER_ACCELERATED) &&
             std::string_view(info.name) != "software" && !onSoftwareGl(info);
  }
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
  return renderer_ ? "renderer " + rendererName_ : "window surface";
}

void SdlScreen::show(const std::uint8_t* pixels, const std::uint8_t* dac) {
  std::array<std::uint32_t, 256> rgb;
  for (std::size_t i = 0; i < rgb.size(); ++i) {
    rgb[i] = dacTo8(dac[3 * i]) << 16 | dacTo8(dac[3 * i + 1]) << 8 | dacTo8(dac[3 * i + 2]);
  }
  // A palette sent again unchanged counts as a new picture to the machine, not to the eye.
  if (graphics_ && rgb == rgb_ && std::memcmp(pixels, pixels_.data(), pixels_.size()) == 0) return;
  std::memcpy(pixels_.data(), pixels, pixels_.size());
  rgb_ = rgb;
  graphics_ = true;
  redraw();
}

void SdlScreen::showBlack() {
  graphics_ = false;
  redraw();
}

void SdlScreen::redraw() {
  if (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) return;  // drawn again when restored
  if (renderer_) {
    drawRenderer();
  } else {
    drawSurface();
  }
}

void SdlScreen::drawSurface() {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (!surface) return;
  const PictureRect r = pictureRect(surface->w, surface->h);
  SDL_Rect rect{r.x, r.y, r.w, r.h};
  // A new surface (after a resize) starts undefined: the bars are painted once, then only the
  // picture rows that changed are drawn and sent.
  const bool whole = surface != lastSurface_ || r != lastRect_;
  if (whole) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  lastSurface_ = surface;
  lastRect_ = r;

  std::vector<SDL_Rect> sent;
  if (!graphics_) {
    SDL_FillRect(surface, &rect, SDL_MapRGB(surface->format, 0, 0, 0));
    sent.push_back(rect);
    surfaceHoldsPicture_ = false;
  } else {
    const bool direct = isByteChannels32(surface->format);
    SDL_Surface* target = surface;
    if (!direct) {
      if (!staging_ || staging_->w != r.w || staging_->h != r.h) {
        if (staging_) SDL_FreeSurface(staging_);
        staging_ = SDL_CreateRGBSurfaceWithFormat(0, r.w, r.h, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!staging_) return;
      }
      target = staging_;
    }
    std::array<std::uint32_t, 256> colours;
    for (std::size_t i = 0; i < colours.size(); ++i) {
      colours[i] =
          SDL_MapRGB(target->format, (rgb_[i] >> 16) & 0xFF, (rgb_[i] >> 8) & 0xFF, rgb_[i] & 0xFF);
    }
    if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) return;
    auto* base = static_cast<std::uint8_t*>(target->pixels);
    if (direct) base += static_cast<std::ptrdiff_t>(r.y) * target->pitch + r.x * 4;
    scaler_.resize(r.w, r.h);
    scaler_.scale(pixels_.data(), colours.data(), base, target->pitch,
                  whole || !surfaceHoldsPicture_ || !direct);
    if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
    surfaceHoldsPicture_ = true;
    if (!direct) {
      SDL_BlitSurface(staging_, nullptr, surface, &rect);
      sent.push_back(rect);
    } else {
      for (const SharpScaler::Rows& rows : scaler_.written()) {
        sent.push_back({r.x, r.y + rows.first, r.w, rows.count});
      }
    }
  }
  if (whole) {
    SDL_UpdateWindowSurface(window_);
  } else if (!sent.empty()) {
    SDL_UpdateWindowSurfaceRects(window_, sent.data(), static_cast<int>(sent.size()));
  }
}

void SdlScreen::drawRenderer() {
  int ow = 0, oh = 0;
  if (SDL_GetRendererOutputSize(renderer_, &ow, &oh) != 0 || ow <= 0 || oh <= 0) return;
  const PictureRect r = pictureRect(ow, oh);
  if (graphics_) {
    void* texels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(picture_, nullptr, &texels, &pitch) == 0) {
      for (int y = 0; y < kH; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(texels) +
                                                     static_cast<std::ptrdiff_t>(y) * pitch);
        const std::uint8_t* src = pixels_.data() + y * kW;
        for (int x = 0; x < kW; ++x) row[x] = 0xFF000000u | rgb_[src[x]];
      }
      SDL_UnlockTexture(picture_);
    }
    // The same two steps as the CPU scaler: nearest neighbour to a whole multiple, then linear.
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer_, &info);
    int mx = (r.w + kW - 1) / kW, my = (r.h + kH - 1) / kH;
    if (info.max_texture_width > 0) mx = std::clamp(mx, 1, info.max_texture_width / kW);
    if (info.max_texture_height > 0) my = std::clamp(my, 1, info.max_texture_height / kH);
    if (!enlarged_ || enlargedW_ != kW * mx || enlargedH_ != kH * my) {
      if (enlarged_) SDL_DestroyTexture(enlarged_);
      enlarged_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                    kW * mx, kH * my);
      enlargedW_ = kW * mx;
      enlargedH_ = kH * my;
      if (enlarged_) SDL_SetTextureScaleMode(enlarged_, SDL_ScaleModeLinear);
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
  }
  SDL_RenderPresent(renderer_);
}

void SdlScreen::handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_WINDOWEVENT:
      if (e.window.windowID != SDL_GetWindowID(window_)) break;
      switch (e.window.event) {
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED:
          lastSurface_ = nullptr;  // everything is sent again, bars included
          redraw();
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

void SdlScreen::toggleFullscreen() {
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  SDL_ShowCursor(full ? SDL_ENABLE : SDL_DISABLE);
}

std::pair<int, int> SdlScreen::size() const {
  int w = 0, h = 0;
  if (renderer_) {
    SDL_GetRendererOutputSize(renderer_, &w, &h);
  } else if (SDL_Surface* s = SDL_GetWindowSurface(window_)) {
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
  SDL_Surface* s = SDL_GetWindowSurface(window_);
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
  SDL_SetWindowSize(window_, std::max(1, width), std::max(1, height));
}

}  // namespace hux
