/*
 * Loads a libretro core with dlopen, drives it through its C entry points and records what it
 * hands back. The callbacks libretro takes are plain function pointers with no user data, so the
 * static ones find their object through one file-wide pointer. run() clears the per-run counters
 * and calls retro_run, during which the core calls back into poll, state, video and batch. What
 * hold and stick store waits until the core asks for it, while key goes to the core at once.
 */
#include "tests/libretro/frontend.h"

#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace hux::test {

namespace {

Frontend* current = nullptr;

// dlsym knows no types, so F must match the core's real signature; a wrong one still compiles and
// goes wrong only at the call.
template <typename F>
F symbol(void* library, const char* name) {
  void* s = dlsym(library, name);
  if (!s) throw std::runtime_error(std::string("the core has no ") + name);
  return reinterpret_cast<F>(s);
}

}  // namespace

Frontend::Frontend(const std::string& path) {
  // RTLD_NOW makes an unresolved function fail here and not in the middle of a run.
  library_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library_) throw std::runtime_error(dlerror());
  // Set before the first registration, since a core may call the environment callback from inside
  // retro_set_environment.
  current = this;
  symbol<void (*)(retro_environment_t)>(library_, "retro_set_environment")(&environment);
  symbol<void (*)(retro_video_refresh_t)>(library_, "retro_set_video_refresh")(&video);
  symbol<void (*)(retro_audio_sample_t)>(library_, "retro_set_audio_sample")(&sample);
  symbol<void (*)(retro_audio_sample_batch_t)>(library_, "retro_set_audio_sample_batch")(&batch);
  symbol<void (*)(retro_input_poll_t)>(library_, "retro_set_input_poll")(&poll);
  symbol<void (*)(retro_input_state_t)>(library_, "retro_set_input_state")(&state);
  if (symbol<unsigned (*)()>(library_, "retro_api_version")() != RETRO_API_VERSION) {
    throw std::runtime_error("the core speaks another libretro API");
  }
  symbol<void (*)()>(library_, "retro_init")();
  symbol<void (*)(retro_system_info*)>(library_, "retro_get_system_info")(&info);
  if (!symbol<bool (*)(const retro_game_info*)>(library_, "retro_load_game")(nullptr)) {
    throw std::runtime_error("the core does not start without content");
  }
  // Asked only after the load, as libretro defines these values for a loaded game.
  symbol<void (*)(retro_system_av_info*)>(library_, "retro_get_system_av_info")(&av);
  run_ = symbol<void (*)()>(library_, "retro_run");
  reset_ = symbol<void (*)()>(library_, "retro_reset");
  unload_ = symbol<void (*)()>(library_, "retro_unload_game");
  deinit_ = symbol<void (*)()>(library_, "retro_deinit");
  serializeSize = symbol<std::size_t (*)()>(library_, "retro_serialize_size");
  serialize = symbol<bool (*)(void*, std::size_t)>(library_, "retro_serialize");
  unserialize = symbol<bool (*)(const void*, std::size_t)>(library_, "retro_unserialize");
}

Frontend::~Frontend() {
  unload_();
  deinit_();
  // Cleared only now because the core may still log or call the environment while it unloads;
  // dlclose comes last, as the functions called above live in the library.
  current = nullptr;
  dlclose(library_);
}

void Frontend::run(int n) {
  for (int i = 0; i < n; ++i) {
    videoCalls = polls = audioCalls = statesBeforePoll = 0;
    // With keep there is one entry per run; without it a single entry is reused, so a long
    // benchmark doesn't grow the vector. Either way batch has an entry to add to.
    if (keep || soundPerRun.empty()) soundPerRun.push_back(0);
    soundPerRun.back() = 0;
    run_();
    ++runs;
  }
}

void Frontend::reset() {
  reset_();
}

void Frontend::hold(unsigned id, bool held) {
  pad_.at(id) = held;
}

void Frontend::stick(unsigned axisId, std::int16_t value) {
  stick_.at(axisId) = value;
}

void Frontend::key(unsigned retroKey, bool down) {
  if (keyboard_) keyboard_(down, retroKey, 0, 0);
}

bool Frontend::environment(unsigned cmd, void* data) {
  Frontend& f = *current;
  switch (cmd) {
    case RETRO_ENVIRONMENT_SET_SUPPORT_NO_GAME:
      f.noGame = *static_cast<const bool*>(data);
      return true;
    case RETRO_ENVIRONMENT_SET_PIXEL_FORMAT:
      f.xrgb8888 = *static_cast<const retro_pixel_format*>(data) == RETRO_PIXEL_FORMAT_XRGB8888;
      return f.xrgb8888;
    case RETRO_ENVIRONMENT_GET_LOG_INTERFACE:
      static_cast<retro_log_callback*>(data)->log = &logLine;
      return true;
    case RETRO_ENVIRONMENT_SET_INPUT_DESCRIPTORS:
      f.descriptors.clear();
      f.descriptions.clear();
      // The array has no count: an entry with a null description ends it.
      for (auto* d = static_cast<const retro_input_descriptor*>(data); d->description; ++d) {
        f.descriptors.push_back(*d);
        f.descriptions.emplace_back(d->description);
      }
      return true;
    case RETRO_ENVIRONMENT_SET_KEYBOARD_CALLBACK:
      f.keyboard_ = static_cast<const retro_keyboard_callback*>(data)->callback;
      f.keyboardCallback = true;
      return true;
    case RETRO_ENVIRONMENT_SHUTDOWN:
      f.shutdown = true;
      return true;
    default:
      return false;
  }
}

void Frontend::video(const void* data, unsigned width, unsigned height, std::size_t pitch) {
  Frontend& f = *current;
  ++f.videoCalls;
  f.width = width;
  f.height = height;
  f.pitch = pitch;
  // Null data is libretro's way to repeat the last frame: the call still counts, and the old
  // picture stays.
  if (!data || !f.keep) return;
  f.picture.resize(std::size_t{width} * height);
  for (unsigned y = 0; y < height; ++y) {
    // Copied row by row because pitch may exceed the visible row: 320 pixels take 1,280 bytes, and
    // any padding after them is dropped.
    std::memcpy(&f.picture[std::size_t{y} * width], static_cast<const char*>(data) + y * pitch,
                std::size_t{width} * 4);
  }
}

void Frontend::sample(std::int16_t left, std::int16_t right) {
  batch(std::array<std::int16_t, 2>{left, right}.data(), 1);
}

std::size_t Frontend::batch(const std::int16_t* data, std::size_t frames) {
  Frontend& f = *current;
  ++f.audioCalls;
  f.soundPerRun.back() += frames;
  if (!f.keep) return frames;
  for (std::size_t i = 0; i < frames; ++i) {
    // Samples are interleaved, so frame 3 has its left at index 6 and its right at 7.
    f.sound.push_back(data[2 * i]);
    if (data[2 * i] != data[2 * i + 1]) f.channelsAlike = false;
  }
  return frames;
}

void Frontend::poll() {
  ++current->polls;
}

std::int16_t Frontend::state(unsigned port, unsigned device, unsigned index, unsigned id) {
  Frontend& f = *current;
  // run() zeroes polls, so this counts reads made before the run's first poll, on any port or
  // device.
  if (f.polls == 0) ++f.statesBeforePoll;
  if (port != 0) return 0;
  if (device == RETRO_DEVICE_JOYPAD && id < f.pad_.size()) return f.pad_[id] ? 1 : 0;
  if (device == RETRO_DEVICE_ANALOG && index == RETRO_DEVICE_INDEX_ANALOG_LEFT && id < 2) {
    return f.stick_[id];
  }
  return 0;
}

void Frontend::logLine(enum retro_log_level, const char* format, ...) {
  char line[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  // Text past 1,023 characters has been cut; trailing newlines go too, so a test can compare whole
  // lines.
  std::string text(line);
  while (!text.empty() && text.back() == '\n') text.pop_back();
  current->log.push_back(text);
}

}  // namespace hux::test
