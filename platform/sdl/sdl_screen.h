#pragma once
// The window and the way a picture reaches it: the window's own surface with the host's scaler
// on the CPU, or SDL's renderer when asked for. Internal to the SDL host.

#include <SDL.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/sdl/sdl_host.h"
#include "platform/sdl/sharp_scaler.h"
#include "platform/sdl/x11_link.h"
#include "platform/sdl/x11_picture.h"

namespace hux {

class SdlScreen {
 public:
  // Opens the window (SDL video must be initialised); nullptr when no window can be made.
  static std::unique_ptr<SdlScreen> open(const SdlHost::Options& options);
  ~SdlScreen();
  SdlScreen(const SdlScreen&) = delete;
  SdlScreen& operator=(const SdlScreen&) = delete;

  // Draws the picture: 320 x 200 colour numbers and 256 DAC entries of 6 bits, of which only
  // the pixels in `changed` differ from the last one. Both are kept (not copied) for redrawing:
  // they stay valid until the next show() or showBlack().
  void show(const std::uint8_t* pixels, const std::uint8_t* dac, const ScreenRect& changed);
  // Black until the next show(): the monitor in text mode.
  void showBlack();
  // The last picture dimmed with "Paused" over it, or as it was.
  void setPaused(bool paused);
  // A note over the bottom of the picture; empty for none.
  void setNote(std::string note);
  const std::string& note() const { return note_; }
  // Draws everything again, for a window that was uncovered, resized or lost its textures.
  void redraw();
  // Serves the window's own events (size, exposure, lost render targets).
  void handle(const SDL_Event& e);
  void toggleFullscreen();
  bool fullscreen() const;
  // The window's size in desktop units outside full screen, to start with next time.
  std::pair<int, int> windowedSize() const;
  Uint32 windowId() const { return SDL_GetWindowID(window_); }

  // The picture shown, for a screenshot: nothing in text mode.
  bool hasPicture() const { return graphics_; }
  const std::uint8_t* pixels() const { return pixels_; }
  const std::uint8_t* dac() const { return dac_; }

  // The X connection, when the window is on X11.
  X11Link* x11() const { return x11_.get(); }
  // Called when the X connection has news: takes the server's notes about the pictures sent,
  // which are the host's own business, and tells whether anything is left for SDL. `read`: the
  // news is still on the connection, not yet in Xlib's queue.
  bool newsForSdl(bool read);
  // Whether the last picture went out since the connection was last read, or the server has
  // yet to say that it read it: the connection is then left unwatched while the host sleeps to
  // a moment.
  bool pictureInFlight() const {
    return sharing_ && shared_ && (shared_->inFlight() || shared_->copiedSinceRead());
  }

  std::string presenterName() const;
  std::pair<int, int> size() const;
  std::optional<std::uint32_t> pixel(int x, int y) const;
  void resize(int width, int height);

 private:
  SdlScreen() = default;
  bool openRenderer();
  void closeRenderer();
  void draw(ScreenRect changed);
  void drawSurface(ScreenRect changed);
  void drawRenderer();
  // The DAC's 256 colours, paused or not, as pixels of `format`.
  const std::uint32_t* coloursFor(const SDL_PixelFormat* format);
  // The surface the window's picture is drawn on, ready to be drawn on: the shared picture on X11
  // (made anew for a new window size), else SDL's window surface.
  SDL_Surface* surface();
  // The surface as it was last drawn on, without making anything anew (none before the first).
  SDL_Surface* drawnSurface() const;
  // Sends the surface's `part` to the window, or all of it.
  void send(const SDL_Rect* part);

  SDL_Window* window_ = nullptr;
  std::unique_ptr<X11Link> x11_;
  Scale scale_ = Scale::sharp;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* picture_ = nullptr;   // 320 x 200, the DAC's colours
  SDL_Texture* enlarged_ = nullptr;  // a whole multiple of the picture, filled by nearest neighbour
  int enlargedW_ = 0, enlargedH_ = 0;
  std::string rendererName_;

  SharpScaler scaler_;
  SDL_Surface* lastSurface_ = nullptr;  // the surface the bars were last painted on
  PictureRect lastRect_;
  SDL_Surface* staging_ = nullptr;  // for a window surface that is not 32-bit
  std::unique_ptr<X11Picture> shared_;
  bool sharing_ = false;         // pictures go through shared_ (remade at each new size)
  bool surfaceCurrent_ = false;  // the surface shows the scaler's output for what is kept

  // Full screen done by the host itself, where no window manager would do it.
  bool ownFullscreen_ = false;
  SDL_Rect windowed_{0, 0, 0, 0};

  bool graphics_ = false;
  bool paused_ = false;
  std::string note_;
  const std::uint8_t* pixels_ = nullptr;
  const std::uint8_t* dac_ = nullptr;
  struct Colours {
    std::array<std::uint8_t, 768> dac{};  // the DAC they were mapped from
    Uint32 format = SDL_PIXELFORMAT_UNKNOWN;
    bool paused = false;
    std::array<std::uint32_t, 256> mapped{};
  } colours_;
};

}  // namespace hux
