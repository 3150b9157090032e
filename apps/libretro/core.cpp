// Huxlerama as a libretro core: the program on the emulated PC, on the libretro host, shown,
// heard and played through whichever frontend loads it. The game's data is built into the core,
// so it starts with no content and needs nothing in the frontend's folders.

#include <libretro.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "platform/libretro/embedded_files.h"
#include "platform/libretro/retro_host.h"
#include "platform/libretro/retro_input.h"
#include "program/program.h"
#include "program/snapshot.h"

namespace {

retro_environment_t environment = nullptr;
retro_video_refresh_t videoRefresh = nullptr;
retro_audio_sample_batch_t audioBatch = nullptr;
retro_input_poll_t inputPoll = nullptr;
retro_input_state_t inputState = nullptr;
retro_log_printf_t logPrintf = nullptr;

// Text lines written while a restored state is played up to its frame were written already.
bool replaying = false;
// Whether the frontend has asked for a state: until it does, no frame of play takes a snapshot,
// which would only cost, and the first state is power-on and the keys since.
bool statesWanted = false;

// Where the game can be restored from: the program as the last frame of play began (or power-on
// before the first), the frontend's frame that was in, and which sources held which keys then.
// A state is this and the key changes of the frames since, played again from it.
struct Base {
  bool snapshot = false;
  hux::Snapshot state;
  std::int64_t frame = 0;
  std::map<std::uint32_t, hux::PcKey> held;
};

// One game on one fresh PC, as a retro_reset starts anew.
struct Game {
  hux::RetroHost host;
  std::unique_ptr<hux::Program> program;
  std::unique_ptr<hux::SnapshotPoint> point;
  Base base;

  explicit Game(std::shared_ptr<hux::FileSystem> files) {
    // The PC starts at the fixed time huxsim starts at: a movie, a netplay session or a run-ahead
    // frame then plays the very same trains as the run it came from.
    program = std::make_unique<hux::Program>(host, hux::PcConfig{.fileSystem = std::move(files)});
    host.onTextLine([](std::string_view line, bool error) {
      if (logPrintf && !replaying) {
        logPrintf(error ? RETRO_LOG_ERROR : RETRO_LOG_INFO, "%.*s\n", static_cast<int>(line.size()),
                  line.data());
      }
    });
    point = std::make_unique<hux::SnapshotPoint>(*program);
    point->atFrame = [this] {
      if (!statesWanted) return;
      hux::takeSnapshot(*program, point->frames(), base.state);
      base.snapshot = true;
      base.frame = host.frames();
      base.held = host.held();
      // The keys of this frame reached the PC before the frame of play began: they are in it.
      host.clearKeyLog();
    };
  }
  void start() {
    host.start([p = program.get()] { return p->run(); });
  }
  // From `from`, restored already into the program.
  void resume(const Base& from) {
    base = from;
    point->resumeAt(from.state.frame);
    for (const auto& [source, key] : from.held) host.holdQuietly(source, key);
    host.startAt([p = program.get()] { return p->resume(); }, from.frame);
  }
  ~Game() {
    // The program unwinds while all it uses is still there.
    host.stop();
  }
};

std::shared_ptr<hux::FileSystem> files;
std::unique_ptr<Game> game;
// The game whose picture the frontend was shown last: the frontend may read that picture again
// (a screenshot, a paused frame) until the next retro_run shows it another, so a game put aside
// by a reset or a loaded state is kept until then.
const Game* shown = nullptr;
std::unique_ptr<Game> keptForFrontend;

// Puts the running game aside for `next`.
void replaceGame(std::unique_ptr<Game> next) {
  if (game && game.get() == shown) {
    keptForFrontend = std::move(game);
  } else {
    game.reset();
  }
  game = std::move(next);
}
hux::RetroInput input;
bool shutdownAsked = false;

// --- Save states: a fixed size for the core's life, as the frontend's rewind wants.
constexpr std::size_t kStateBytes = 1u << 20;
constexpr char kStateMagic[8] = {'H', 'U', 'X', 'R', 'S', 'T', '0', '1'};
// What the data files are: a state plays the same only on the same files.
std::uint64_t digest = 0;

struct Writer {
  std::uint8_t* at;
  std::size_t left;
  bool ok = true;
  void bytes(const void* p, std::size_t n) {
    if (n == 0) return;
    if (n > left) {
      ok = false;
      return;
    }
    std::memcpy(at, p, n);
    at += n;
    left -= n;
  }
  template <typename T>
  void put(T v) {
    std::uint8_t b[sizeof(T)];
    for (std::size_t i = 0; i < sizeof(T); ++i) {
      b[i] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(v) >> (8 * i));
    }
    bytes(b, sizeof b);
  }
};

struct Reader {
  const std::uint8_t* at;
  std::size_t left;
  bool ok = true;
  const std::uint8_t* bytes(std::size_t n) {
    if (n > left) {
      ok = false;
      return nullptr;
    }
    const std::uint8_t* p = at;
    at += n;
    left -= n;
    return p;
  }
  template <typename T>
  T get() {
    const std::uint8_t* b = bytes(sizeof(T));
    if (!b) return T{};
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) v |= std::uint64_t{b[i]} << (8 * i);
    return static_cast<T>(v);
  }
};

bool saveState(std::uint8_t* data, std::size_t size) {
  statesWanted = true;
  if (!game || size < kStateBytes) return false;
  const Base& b = game->base;
  Writer w{data, kStateBytes};
  w.bytes(kStateMagic, sizeof kStateMagic);
  w.put<std::uint64_t>(digest);
  w.put<std::uint8_t>(b.snapshot ? 1 : 0);
  w.put<std::int64_t>(b.frame);
  w.put<std::int64_t>(game->host.frames());
  w.put<std::uint32_t>(input.heldBits());
  w.put<std::uint32_t>(static_cast<std::uint32_t>(b.held.size()));
  for (const auto& [source, key] : b.held) {
    w.put<std::uint32_t>(source);
    w.put<std::uint16_t>(key);
  }
  const auto& log = game->host.keyLog();
  w.put<std::uint32_t>(static_cast<std::uint32_t>(log.size()));
  for (const hux::RetroHost::KeyChange& c : log) {
    w.put<std::int64_t>(c.frame);
    w.put<std::uint32_t>(c.source);
    w.put<std::uint16_t>(c.key);
  }
  static std::vector<std::uint8_t> snapshot;
  snapshot.clear();
  if (b.snapshot) hux::encodeSnapshot(b.state, snapshot);
  w.put<std::uint32_t>(static_cast<std::uint32_t>(snapshot.size()));
  w.bytes(snapshot.data(), snapshot.size());
  if (!w.ok) return false;
  std::memset(w.at, 0, w.left);
  return true;
}

bool loadState(const std::uint8_t* data, std::size_t size) {
  statesWanted = true;
  if (!game || size < kStateBytes) return false;
  Reader r{data, kStateBytes};
  const std::uint8_t* magic = r.bytes(sizeof kStateMagic);
  if (!magic || std::memcmp(magic, kStateMagic, sizeof kStateMagic) != 0) return false;
  if (r.get<std::uint64_t>() != digest) return false;
  Base b;
  b.snapshot = r.get<std::uint8_t>() == 1;
  b.frame = r.get<std::int64_t>();
  const auto now = r.get<std::int64_t>();
  const auto bits = r.get<std::uint32_t>();
  // A day of frames at most between a state and its base: no frontend keeps one longer.
  if (!r.ok || b.frame < 0 || now < b.frame || now - b.frame > 70 * 86'400) return false;
  const auto heldCount = r.get<std::uint32_t>();
  for (std::uint32_t i = 0; r.ok && i < heldCount && i < 1024; ++i) {
    const auto source = r.get<std::uint32_t>();
    b.held[source] = r.get<std::uint16_t>();
  }
  const auto logCount = r.get<std::uint32_t>();
  if (!r.ok || heldCount > 1024 || logCount > r.left / 14) return false;
  std::vector<hux::RetroHost::KeyChange> log(logCount);
  for (hux::RetroHost::KeyChange& c : log) {
    c.frame = r.get<std::int64_t>();
    c.source = r.get<std::uint32_t>();
    c.key = r.get<std::uint16_t>();
    if (c.frame < b.frame || c.frame >= now || (&c != log.data() && c.frame < (&c - 1)->frame)) {
      return false;
    }
  }
  const auto snapshotSize = r.get<std::uint32_t>();
  const std::uint8_t* snapshot = r.bytes(snapshotSize);
  if (!r.ok) return false;

  auto fresh = std::make_unique<Game>(files);
  if (b.snapshot) {
    hux::DecodedSnapshot decoded = hux::decodeSnapshot({snapshot, snapshotSize});
    if (!decoded.snapshot) return false;
    b.state = std::move(*decoded.snapshot);
    if (hux::restoreSnapshot(*fresh->program, b.state)) return false;
    fresh->resume(b);
  } else {
    if (b.frame != 0 || !b.held.empty()) return false;
    fresh->start();
  }
  // The frames since the base again, with their keys.
  replaying = true;
  std::size_t k = 0;
  for (std::int64_t f = b.frame; f < now; ++f) {
    for (; k < log.size() && log[k].frame == f; ++k) {
      if (log[k].key != 0) {
        fresh->host.press(log[k].source, log[k].key);
      } else {
        fresh->host.release(log[k].source);
      }
    }
    fresh->host.frame();
  }
  replaying = false;
  replaceGame(std::move(fresh));
  input.setHeldBits(bits);
  shutdownAsked = game->host.ended();
  return true;
}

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
  auto next = std::make_unique<Game>(files);
  next->start();
  replaceGame(std::move(next));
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
  statesWanted = false;
  game.reset();
  keptForFrontend.reset();
  shown = nullptr;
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
  shown = game.get();
  keptForFrontend.reset();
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
  return kStateBytes;
}
RETRO_API bool retro_serialize(void* data, std::size_t size) {
  return saveState(static_cast<std::uint8_t*>(data), size);
}
RETRO_API bool retro_unserialize(const void* data, std::size_t size) {
  return loadState(static_cast<const std::uint8_t*>(data), size);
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
  digest = hux::dataDigest(*game->program);
  return true;
}

RETRO_API bool retro_load_game_special(unsigned, const retro_game_info*, std::size_t) {
  return false;
}

RETRO_API void retro_unload_game() {
  game.reset();
  keptForFrontend.reset();
  shown = nullptr;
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
