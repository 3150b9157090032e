// Huxlerama as a libretro core: the program on the emulated PC, on the libretro host, shown,
// heard and played through whichever frontend loads it. The game's data is built into the core,
// so it starts with no content and needs nothing in the frontend's folders.

#include <libretro.h>

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

#include "platform/libretro/embedded_files.h"
#include "platform/libretro/retro_host.h"
#include "platform/libretro/retro_input.h"
#include "program/program.h"

namespace {

retro_environment_t environment = nullptr;
retro_video_refresh_t videoRefresh = nullptr;
retro_audio_sample_batch_t audioBatch = nullptr;
retro_input_poll_t inputPoll = nullptr;
retro_input_state_t inputState = nullptr;
retro_log_printf_t logPrintf = nullptr;

// One game on one fresh PC, as a retro_reset starts anew.
struct Game {
  hux::RetroHost host;
  std::unique_ptr<hux::Program> program;

  explicit Game(std::shared_ptr<hux::FileSystem> files) {
    // The PC starts at the fixed time huxsim starts at: a movie, a netplay session or a run-ahead
    // frame then plays the very same trains as the run it came from.
    program = std::make_unique<hux::Program>(host, hux::PcConfig{.fileSystem = std::move(files)});
    host.onTextLine([](std::string_view line, bool error) {
      if (logPrintf) {
        logPrintf(error ? RETRO_LOG_ERROR : RETRO_LOG_INFO, "%.*s\n", static_cast<int>(line.size()),
                  line.data());
      }
    });
    host.start([p = program.get()] { return p->run(); });
  }
  ~Game() {
    // The program unwinds while all it uses is still there.
    host.stop();
  }
};

std::shared_ptr<hux::FileSystem> files;
std::unique_ptr<Game> game;
hux::RetroInput input;
bool shutdownAsked = false;

void RETRO_CALLCONV keyboardEvent(bool down, unsigned keycode, std::uint32_t, std::uint16_t) {
  input.keyboardEvent(down, keycode);
}

void fallbackLog(enum retro_log_level, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
}

void newGame() {
  game.reset();
  game = std::make_unique<Game>(files);
  shutdownAsked = false;
  input.clear();
}

}  // namespace

extern "C" {

RETRO_API unsigned retro_api_version() {
  return RETRO_API_VERSION;
}

RETRO_API void retro_set_environment(retro_environment_t cb) {
  environment = cb;
  bool noGame = true;
  cb(RETRO_ENVIRONMENT_SET_SUPPORT_NO_GAME, &noGame);
}
RETRO_API void retro_set_video_refresh(retro_video_refresh_t cb) {
  videoRefresh = cb;
}
RETRO_API void retro_set_audio_sample(retro_audio_sample_t) {}
RETRO_API void retro_set_audio_sample_batch(retro_audio_sample_batch_t cb) {
  audioBatch = cb;
}
RETRO_API void retro_set_input_poll(retro_input_poll_t cb) {
  inputPoll = cb;
}
RETRO_API void retro_set_input_state(retro_input_state_t cb) {
  inputState = cb;
}

RETRO_API void retro_init() {
  retro_log_callback log{};
  logPrintf = environment && environment(RETRO_ENVIRONMENT_GET_LOG_INTERFACE, &log) && log.log
                  ? log.log
                  : &fallbackLog;
  if (!files) files = hux::embeddedFileSystem(hux::kEmbeddedFiles, hux::kEmbeddedFileCount);
}

RETRO_API void retro_deinit() {
  game.reset();
  files.reset();
}

RETRO_API void retro_get_system_info(retro_system_info* info) {
  *info = {};
  info->library_name = "Huxlerama";
  info->library_version = HUX_VERSION;
  info->valid_extensions = "";
  info->need_fullpath = false;
  info->block_extract = true;
}

RETRO_API void retro_get_system_av_info(retro_system_av_info* info) {
  *info = {};
  info->geometry.base_width = hux::RetroHost::kWidth;
  info->geometry.base_height = hux::RetroHost::kHeight;
  info->geometry.max_width = hux::RetroHost::kWidth;
  info->geometry.max_height = hux::RetroHost::kHeight;
  info->geometry.aspect_ratio = 4.0f / 3.0f;
  info->timing.fps = hux::RetroHost::framesPerSecond();
  info->timing.sample_rate = hux::RetroHost::kSampleRate;
}

RETRO_API void retro_set_controller_port_device(unsigned, unsigned) {}

RETRO_API void retro_reset() {
  if (game) newGame();
}

RETRO_API void retro_run() {
  if (!game) return;
  inputPoll();
  input.read(inputState, game->host);
  game->host.frame();
  videoRefresh(game->host.picture(), hux::RetroHost::kWidth, hux::RetroHost::kHeight,
               hux::RetroHost::kWidth * sizeof(std::uint32_t));
  const std::vector<std::int16_t>& sound = game->host.sound();
  std::size_t done = 0;
  const std::size_t frames = sound.size() / 2;
  while (done < frames) {
    const std::size_t n = audioBatch(sound.data() + 2 * done, frames - done);
    // A frontend that takes nothing now takes nothing more this frame.
    if (n == 0) break;
    done += n;
  }
  if (game->host.ended() && !shutdownAsked) {
    shutdownAsked = true;
    environment(RETRO_ENVIRONMENT_SHUTDOWN, nullptr);
  }
}

RETRO_API std::size_t retro_serialize_size() {
  return 0;
}
RETRO_API bool retro_serialize(void*, std::size_t) {
  return false;
}
RETRO_API bool retro_unserialize(const void*, std::size_t) {
  return false;
}

RETRO_API void retro_cheat_reset() {}
RETRO_API void retro_cheat_set(unsigned, bool, const char*) {}

RETRO_API bool retro_load_game(const retro_game_info*) {
  retro_pixel_format format = RETRO_PIXEL_FORMAT_XRGB8888;
  if (!environment(RETRO_ENVIRONMENT_SET_PIXEL_FORMAT, &format)) {
    logPrintf(RETRO_LOG_ERROR, "Huxlerama needs the XRGB8888 pixel format\n");
    return false;
  }
  std::vector<retro_input_descriptor> descriptors = hux::RetroInput::descriptors();
  environment(RETRO_ENVIRONMENT_SET_INPUT_DESCRIPTORS, descriptors.data());
  retro_keyboard_callback keyboard{&keyboardEvent};
  environment(RETRO_ENVIRONMENT_SET_KEYBOARD_CALLBACK, &keyboard);
  if (!files) files = hux::embeddedFileSystem(hux::kEmbeddedFiles, hux::kEmbeddedFileCount);
  newGame();
  return true;
}

RETRO_API bool retro_load_game_special(unsigned, const retro_game_info*, std::size_t) {
  return false;
}

RETRO_API void retro_unload_game() {
  game.reset();
}

RETRO_API unsigned retro_get_region() {
  return RETRO_REGION_NTSC;
}

RETRO_API void* retro_get_memory_data(unsigned) {
  return nullptr;
}
RETRO_API std::size_t retro_get_memory_size(unsigned) {
  return 0;
}

}  // extern "C"
