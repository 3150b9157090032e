#pragma once
// A small libretro frontend for the tests: it loads the core from its file, as a frontend does,
// answers its environment calls, holds the pad's and the keyboard's state, and keeps what each
// retro_run gave: the picture, the sound and how often input was polled.

#include <libretro.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace hux::test {

class Frontend {
 public:
  // Loads the core at `path` and starts it with no content (retro_init, retro_load_game). The
  // core being one library of the process, one Frontend exists at a time.
  explicit Frontend(const std::string& path);
  // retro_unload_game and retro_deinit.
  ~Frontend();
  Frontend(const Frontend&) = delete;
  Frontend& operator=(const Frontend&) = delete;

  // One retro_run, and then `n - 1` more.
  void run(int n = 1);
  void reset();

  // Pad 0: a RetroPad button held or not; the left stick's position on one axis.
  void hold(unsigned id, bool held);
  void stick(unsigned axisId, std::int16_t value);
  // A key event through the core's keyboard callback, as a frontend sends it at once.
  void key(unsigned retroKey, bool down);

  // Whether to copy each picture and the sound; a benchmark of the core leaves the copies out,
  // as they are the frontend's work.
  bool keep = true;

  // What the core told and asked for.
  bool noGame = false;
  bool xrgb8888 = false;
  bool shutdown = false;
  bool keyboardCallback = false;
  std::vector<retro_input_descriptor> descriptors;
  std::vector<std::string> descriptions;  // the descriptors' texts
  std::vector<std::string> log;
  retro_system_av_info av{};
  retro_system_info info{};

  // Of the last retro_run: its picture (0x00RRGGBB), its size and pitch, how many times it
  // called each callback.
  std::vector<std::uint32_t> picture;
  unsigned width = 0, height = 0;
  std::size_t pitch = 0;
  int videoCalls = 0, polls = 0, audioCalls = 0;
  // How many input states were asked for before the first poll of the last retro_run.
  int statesBeforePoll = 0;
  // Every stereo frame of sound so far, left channel only, and each retro_run's count.
  std::vector<std::int16_t> sound;
  std::vector<std::size_t> soundPerRun;
  bool channelsAlike = true;
  std::int64_t runs = 0;

  std::size_t (*serializeSize)() = nullptr;
  bool (*serialize)(void*, std::size_t) = nullptr;
  bool (*unserialize)(const void*, std::size_t) = nullptr;

 private:
  static bool environment(unsigned cmd, void* data);
  static void video(const void* data, unsigned width, unsigned height, std::size_t pitch);
  static void sample(std::int16_t left, std::int16_t right);
  static std::size_t batch(const std::int16_t* data, std::size_t frames);
  static void poll();
  static std::int16_t state(unsigned port, unsigned device, unsigned index, unsigned id);
  static void logLine(enum retro_log_level level, const char* format, ...);

  void* library_ = nullptr;
  void (*run_)() = nullptr;
  void (*reset_)() = nullptr;
  void (*unload_)() = nullptr;
  void (*deinit_)() = nullptr;
  retro_keyboard_event_t keyboard_ = nullptr;
  std::array<bool, 16> pad_{};
  std::array<std::int16_t, 2> stick_{};
};

}  // namespace hux::test
