// Shows a changing picture at the game's pace (35 frames a second) for a while, so that the cost
// of the way pictures reach the window can be measured from outside:
//   sdl_present_driver [auto|surface|renderer] [SECONDS] [FRAMES_PER_SECOND]
// It prints how the pictures were shown and how many; run it under /usr/bin/time -v.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/sdl/sdl_host.h"

int main(int argc, char** argv) {
  using hux::SdlHost;
  std::string way = argc > 1 ? argv[1] : "auto";
  double seconds = argc > 2 ? std::atof(argv[2]) : 10;
  double fps = argc > 3 ? std::atof(argv[3]) : 35;
  SdlHost::Options options;
  options.presenter = way == "surface"    ? SdlHost::Presenter::windowSurface
                      : way == "renderer" ? SdlHost::Presenter::renderer
                                          : SdlHost::Presenter::automatic;
  SdlHost host(options);
  if (!host.hasDisplay()) {
    std::fprintf(stderr, "no display\n");
    return 2;
  }
  std::printf("%s on %s\n", host.presenterName().c_str(), host.videoDriver().c_str());

  std::vector<std::uint8_t> pixels(320 * 200), dac(768);
  for (int i = 0; i < 256; ++i) {
    dac[3 * i] = static_cast<std::uint8_t>(i & 63);
    dac[3 * i + 1] = static_cast<std::uint8_t>((i * 3) & 63);
    dac[3 * i + 2] = static_cast<std::uint8_t>((i * 7) & 63);
  }
  std::vector<hux::InputEvent> events;
  const auto frames = static_cast<long>(seconds * fps);
  hux::EmuTime now = 0;
  long shown = 0;
  for (long k = 0; k < frames; ++k) {
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) pixels[y * 320 + x] = static_cast<std::uint8_t>(x + y + k);
    }
    host.present(now, pixels.data(), dac.data(), {0, 0, 320, 200});
    ++shown;
    const auto next = static_cast<hux::EmuTime>((k + 1) * 1e9 / fps);
    while (now < next) {
      events.clear();
      now = host.idle(now, next, events);
      for (const hux::InputEvent& e : events) {
        if (e.kind == hux::InputEvent::Kind::quit) return 0;
      }
    }
  }
  std::printf("%ld frames\n", shown);
  return 0;
}
