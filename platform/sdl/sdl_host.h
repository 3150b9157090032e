#pragma once
// The host a player uses: the program's monitor in a desktop window, its keyboard from the
// desktop's keyboard and its speaker through the sound card, all in real time. The emulated
// clock is tied to the real one; while the program waits, the host sleeps.
//
// SDL stays behind this header: nothing that includes it sees an SDL type.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/host.h"
#include "platform/player/bindings.h"
#include "platform/sdl/settings.h"

namespace hux {

class SdlHost : public Host {
 public:
  // How pictures reach the window.
  enum class Presenter : std::uint8_t {
    // The window surface, unless the video driver has none.
    automatic,
    // The window's own surface, drawn by the host's scaler on the CPU: no OpenGL at all, which
    // is the cheap path wherever the only GL is a software rasteriser.
    windowSurface,
    // SDL's renderer (whichever SDL picks or SDL_RENDER_DRIVER names), scaling on the GPU.
    renderer,
  };

  // A picture of red, green, blue and alpha bytes, rows top to bottom.
  struct Icon {
    int width = 0, height = 0;
    const std::uint8_t* rgba = nullptr;
  };
  // Writes a 320 x 200 picture of colour numbers in `palette` (256 entries of 8-bit red, green
  // and blue) to `path` as a PNG; returns "" or a one-line reason.
  using PngWriter = std::function<std::string(const std::string& path, const std::uint8_t* pixels,
                                              const std::uint8_t* palette)>;

  struct Options {
    int width = 960;
    int height = 720;
    std::optional<int> x, y;  // where the window opens; the desktop decides without
    bool fullscreen = false;
    Scale scale = Scale::sharp;
    std::string title = "Huxlerama";
    Icon icon;
    Presenter presenter = Presenter::automatic;
    // Whether to open the sound card at all; without it the speaker is silent.
    bool audio = true;
    int volume = 100;  // 0 .. 100
    bool pauseOnFocusLoss = true;
    Bindings bindings;
    // Gamepads through SDL's game controllers.
    bool gamepads = true;
    // The screenshot key's writer; without one the key does nothing.
    PngWriter writePng;
    // Called for the player's actions the host leaves to the program (quick save and load, and
    // the press of the rewind key), from within idle(); without it those keys do nothing.
    std::function<void(HostAction)> onPlayerAction;
  };

  // Opens the window; the sound card opens later, at the first picture that is not black or
  // the first tone, whichever comes first, so that its slow start does not hold back the first
  // picture. Neither is required: with no desktop to show a window on (including SDL's
  // offscreen and dummy video drivers, unless SDL_VIDEODRIVER asks for them) hasDisplay() is
  // false and there is no window; with no sound card the speaker is silent, and with a window one
  // line on standard error says so. Closing the window, its destruction by another program, and an
  // interrupt or termination signal (Ctrl+C, SIGTERM) arrive as a quit event in idle(); the
  // signal's number is then stopSignal().
  SdlHost() : SdlHost(Options{}) {}
  explicit SdlHost(Options options);
  ~SdlHost() override;
  SdlHost(const SdlHost&) = delete;
  SdlHost& operator=(const SdlHost&) = delete;

  bool hasDisplay() const override;
  bool hasAudio() const override;
  // Sleeps until the real time of `until` while it serves the window, and returns early when
  // keys or a quit arrive, stamped with the emulated moment they came (or the moment reached,
  // when the clock runs ahead). A wait shorter than a retrace and a little more is passed at
  // once: while the program only waits, the emulated clock may run that far ahead of the real
  // one, and the next longer wait is slept to its very moment. When the emulated clock
  // has fallen more than kMaxLagNs behind the real one (a pause in a debugger, a slow disk) the
  // clock is tied anew at `from` instead of running fast to catch up. While paused it does not
  // return (but for a quit): the emulated clock stands still and goes on from the same moment.
  EmuTime idle(EmuTime from, EmuTime until, std::vector<InputEvent>& events) override;
  // Shows the picture at its moment: when the clock has run ahead, it waits until at most 1.5 ms
  // before it; it never waits for the desktop's vertical sync.
  void present(EmuTime at, const std::uint8_t* pixels, const std::uint8_t* dac,
               const ScreenRect& changed) override;
  // The window shows black in text mode and until the first picture in graphics mode.
  void videoMode(EmuTime at, std::uint8_t mode) override;
  void speaker(EmuTime at, std::uint32_t divisor) override;
  // Standard output, or standard error for error lines. Without a window, the first error
  // line (the program's own "no display") is followed by one of the host's: "huxlerama: " and
  // why SDL could show none (the X library's or SDL's reason, or the stand-in SDL fell back to).
  void textLine(std::string_view line, bool error) override;

  static constexpr EmuTime kMaxLagNs = 100 * kNsPerMs;
  // How long a note stays on the picture.
  static constexpr std::int64_t kNoteMs = 2000;

  // A line over the bottom of the picture for kNoteMs: "Saved", "Loaded" and the like. Letters
  // are shown as capitals; characters the note's font lacks as spaces.
  void showNote(std::string_view text);
  // Whether the rewind key is held.
  bool rewindHeld() const;
  // While the program stands between two frames of a rewind: serves the window for `ns` of real
  // time, or less once the rewind key is let go or the window closed. Keys pressed meanwhile do
  // not reach the program; a quit reaches it at the next idle(). Whether the key is still held.
  bool rewindFor(std::int64_t ns);
  // The emulated clock was set to `at` (a state restored): the real clock is tied to it anew.
  void clockSetTo(EmuTime at);
  // The note shown now, empty when none.
  std::string note() const;

  // The signal (SIGINT, SIGTERM) that ended the run, or 0.
  int stopSignal() const;
  // The window's size outside full screen and whether it is in full screen, to start with next
  // time; nothing without a window.
  struct WindowState {
    int width = 0, height = 0;
    bool fullscreen = false;
  };
  std::optional<WindowState> windowState() const;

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
  // Whether the game stands paused, and the SDL window id (0 without a window).
  bool paused() const;
  std::uint32_t windowId() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace hux
