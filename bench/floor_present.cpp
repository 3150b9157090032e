// The floor a desktop host cannot go below: the least an SDL2 program must do to show a 320 x 200
// picture of 256 colours in a 960 x 720 window at 35.04 pictures a second through the window's
// own surface. Each picture it changes either a box of the picture (the size of the figures that
// move while the player stands or walks) or the whole of it, scales by nearest neighbour only
// what changed, sends only that to the window, and sleeps to the next picture.
//   floor_present box W H [SECONDS]    a W x H box changes each picture
//   floor_present full [SECONDS]       the whole picture changes each picture
// Without SECONDS it runs until it is ended (a signal or the window's close button).

#include <SDL.h>

#include <time.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 320, kHeight = 200, kOutWidth = 960, kOutHeight = 720;
// Two VGA retraces, as the game runs: 2 x 800 x 449 pixel clocks at 25.175 MHz.
constexpr std::int64_t kPeriodNs = 2LL * 800 * 449 * 1'000'000'000 / 25'175'000;

void advance(timespec& t, std::int64_t ns) {
  ns += t.tv_nsec;
  t.tv_sec += static_cast<time_t>(ns / 1'000'000'000);
  t.tv_nsec = static_cast<long>(ns % 1'000'000'000);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  int boxW = kWidth, boxH = kHeight, next = 2;
  if (mode == "box" && argc > 3) {
    boxW = std::atoi(argv[2]);
    boxH = std::atoi(argv[3]);
    next = 4;
  } else if (mode != "full") {
    std::fprintf(stderr, "usage: floor_present box W H [SECONDS] | full [SECONDS]\n");
    return 64;
  }
  if (boxW < 1 || boxW > kWidth || boxH < 1 || boxH > kHeight) {
    std::fprintf(stderr, "floor_present: the box must fit in %d x %d\n", kWidth, kHeight);
    return 64;
  }
  const double seconds = argc > next ? std::atof(argv[next]) : 0;

  // The window's own surface, sent to the X server as it is: without this SDL would draw it
  // through an OpenGL texture, a software one where there is no GPU.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "floor_present: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* window = SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        kOutWidth, kOutHeight, 0);
  SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : nullptr;
  if (!surface || surface->format->BytesPerPixel != 4) {
    std::fprintf(stderr, "floor_present: no 32-bit window surface: %s\n", SDL_GetError());
    return 1;
  }

  std::array<Uint32, 256> colours{};
  for (int i = 0; i < 256; ++i) {
    colours[i] = SDL_MapRGB(surface->format, static_cast<Uint8>(i), static_cast<Uint8>(255 - i),
                            static_cast<Uint8>(i * 7));
  }
  std::vector<std::uint8_t> picture(kWidth * kHeight);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) picture[y * kWidth + x] = static_cast<std::uint8_t>(x ^ y);
  }
  // The box where the figures stand, in the picture's lower half as the hero's is.
  const int boxX = (kWidth - boxW) / 2, boxY = kHeight - boxH - (kHeight - boxH) / 4;

  // Scales picture rows [y0, y1) and columns [x0, x1) into the surface.
  auto scale = [&](int x0, int y0, int x1, int y1) {
    for (int y = y0; y < y1; ++y) {
      const int outY0 = y * kOutHeight / kHeight, outY1 = (y + 1) * kOutHeight / kHeight;
      auto* row =
          reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) + outY0 * surface->pitch) +
          3 * x0;
      const std::uint8_t* from = &picture[y * kWidth];
      for (int x = x0; x < x1; ++x, row += 3) row[0] = row[1] = row[2] = colours[from[x]];
      for (int outY = outY0 + 1; outY < outY1; ++outY) {
        std::memcpy(static_cast<Uint8*>(surface->pixels) + outY * surface->pitch + 12 * x0,
                    static_cast<Uint8*>(surface->pixels) + outY0 * surface->pitch + 12 * x0,
                    static_cast<std::size_t>(12 * (x1 - x0)));
      }
    }
  };

  scale(0, 0, kWidth, kHeight);
  SDL_UpdateWindowSurface(window);

  timespec due{};
  clock_gettime(CLOCK_MONOTONIC, &due);
  const long pictures = seconds > 0 ? static_cast<long>(seconds * 1e9 / kPeriodNs) : -1;
  bool running = true;
  for (long k = 1; running && (pictures < 0 || k <= pictures); ++k) {
    advance(due, kPeriodNs);
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, nullptr);
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      if (e.type == SDL_QUIT) running = false;
    }
    for (int y = boxY; y < boxY + boxH; ++y) {
      for (int x = boxX; x < boxX + boxW; ++x) {
        picture[y * kWidth + x] = static_cast<std::uint8_t>(picture[y * kWidth + x] + 1);
      }
    }
    scale(boxX, boxY, boxX + boxW, boxY + boxH);
    SDL_Rect sent{3 * boxX, boxY * kOutHeight / kHeight, 3 * boxW,
                  (boxY + boxH) * kOutHeight / kHeight - boxY * kOutHeight / kHeight};
    SDL_UpdateWindowSurfaceRects(window, &sent, 1);
  }
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
