#pragma once
// The host a player uses: the program's monitor in a desktop window, its keyboard from the
// desktop's keyboard and its speaker through the sound card, all in real time. The emulated
// clock is tied to the real one; while the program waits, the host sleeps.
//
// SDL stays behind this header: nothing that includes it sees an SDL type.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/host.h"

namespace hux {

class SdlHost : public Host {
 public:
  // How pictures reach the window.
  enum class Presenter : std::uint8_t {
    // An accelerated renderer when the desktop has one in hardware, else the window surface.
    automatic,
    // The window's own surface, drawn by the host's scaler on the CPU: the cheap path where the
    // only renderer is a software rasteriser.
    windowSurface,
    // SDL's renderer (whichever SDL picks or SDL_RENDER_DRIVER names), scaling on the GPU.
    renderer,
  };

  struct Options {
    int width = 960;
    int height = 720;
    std::string title = "Huxlerama";
    Presenter presenter = Presenter::automatic;
    // Whether to open the sound card at all; without it the speaker is silent.
    bool audio = true;
  };

  // Opens the window and the sound card. Neither is required: with no desktop to show a window
  // on (including SDL's offscreen and dummy video drivers, unless SDL_VIDEODRIVER asks for
  // them) hasDisplay() is false and there is no window; with no sound card the speaker is
  // silent, without a message. Closing the window or an interrupt signal (Ctrl+C) arrives as a
  // quit event in idle().
  SdlHost() : SdlHost(Options{}) {}
  explicit SdlHost(Options options);
  ~SdlHost() override;
  SdlHost(const SdlHost&) = delete;
  SdlHost& operator=(const SdlHost&) = delete;

  bool hasDisplay() const override;
  bool hasAudio() const override;
  // Sleeps until the real time of `until` while it serves the window, and returns early when
  // keys or a quit arrive, stamped with the emulated moment they came. When the emulated clock
  // has fallen more than kMaxLagNs behind the real one (a pause in a debugger, a slow disk) the
  // clock is tied anew at `from` instead of running fast to catch up.
  EmuTime idle(EmuTime from, EmuTime until, std::vector<InputEvent>& events) override;
  // Shows the picture at once, without waiting for the desktop's vertical sync.
  void present(EmuTime at, const std::uint8_t* pixels, const std::uint8_t* dac,
               const ScreenRect& changed) override;
  // The window shows black in text mode and until the first picture in graphics mode.
  void videoMode(EmuTime at, std::uint8_t mode) override;
  void speaker(EmuTime at, std::uint32_t divisor) override;
  // Standard output, or standard error for error lines.
  void textLine(std::string_view line, bool error) override;

  static constexpr EmuTime kMaxLagNs = 100 * kNsPerMs;

  // --- What a test or a measurement looks at.
  // The video driver in use ("x11", "wayland", ...), empty without a display.
  std::string videoDriver() const;
  // How pictures reach the window: "window surface", or "renderer <name>"; empty without one.
  std::string presenterName() const;
  // The window's size in pixels, and the colour (0xRRGGBB) it shows at (x, y), read back from
  // the window's surface or the renderer's output; nothing without a window or outside it.
  std::optional<std::pair<int, int>> windowSize() const;
  std::optional<std::uint32_t> windowPixel(int x, int y) const;
  // Resizes the window as a player dragging its border would.
  void resizeWindow(int width, int height);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace hux
