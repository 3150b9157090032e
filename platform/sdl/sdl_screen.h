#pragma once
// The window and the way a picture reaches it: either SDL's renderer, scaling on the GPU, or the
// window's own surface with the host's scaler on the CPU. Internal to the SDL host.

#include <SDL.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/sdl/sdl_host.h"
#include "platform/sdl/sharp_scaler.h"

namespace hux {

class SdlScreen {
 public:
  // Opens the window (SDL video must be initialised); nullptr when no window can be made.
  static std::unique_ptr<SdlScreen> open(const SdlHost::Options& options);
  ~SdlScreen();
  SdlScreen(const SdlScreen&) = delete;
  SdlScreen& operator=(const SdlScreen&) = delete;

  // Keeps the picture and draws it: 320 x 200 colour numbers and 256 DAC entries of 6 bits.
  void show(const std::uint8_t* pixels, const std::uint8_t* dac);
  // Black until the next show(): the monitor in text mode.
  void showBlack();
  // Draws what is kept again, for a window that was uncovered, resized or lost its textures.
  void redraw();
  // Serves the window's own events (size, exposure, lost render targets).
  void handle(const SDL_Event& e);
  void toggleFullscreen();

  std::string presenterName() const;
  std::pair<int, int> size() const;
  std::optional<std::uint32_t> pixel(int x, int y) const;
  void resize(int width, int height);

 private:
  SdlScreen() = default;
  bool openRenderer(bool hardwareOnly);
  void closeRenderer();
  void drawSurface();
  void drawRenderer();

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* picture_ = nullptr;   // 320 x 200, the DAC's colours
  SDL_Texture* enlarged_ = nullptr;  // a whole multiple of the picture, filled by nearest neighbour
  int enlargedW_ = 0, enlargedH_ = 0;
  std::string rendererName_;

  SharpScaler scaler_;
  SDL_Surface* lastSurface_ = nullptr;  // the surface the bars were last painted on
  PictureRect lastRect_;
  SDL_Surface* staging_ = nullptr;    // for a window surface that is not 32-bit
  bool surfaceHoldsPicture_ = false;  // the surface shows the scaler's last picture

  bool graphics_ = false;
  std::array<std::uint8_t, 320 * 200> pixels_{};
  std::array<std::uint32_t, 256> rgb_{};  // 0xRRGGBB through the DAC
};

}  // namespace hux
