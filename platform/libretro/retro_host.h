#pragma once
// The host of a libretro core: a frontend calls it once a frame, and the program, which owns its
// loop, runs on a stack of its own in between. frame() lets the program go on from where it
// waited for the monitor's last picture until it waits past the next one, then hands control
// back; so each frame is exactly one VGA retrace of emulated time, and emulated time moves only
// when the frontend asks for a frame. The same keys at the same frames give the same run,
// picture for picture and sample for sample, as the headless host given them at the frames'
// moments.
//
// Frame n (from 0) covers the emulated span up to timing::frameStart(n + 1), the moment the
// monitor takes its picture: the picture after frame n is that one. Keys pressed or released
// before frame n reach the PC at the first wait of the program at or after frameStart(n), which
// is frameStart(n) itself whenever the program is waiting at that moment (as it is in play, in
// the intro and at the question); for frame 0, at its first wait.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/host.h"
#include "platform/libretro/program_stack.h"
#include "platform/player/key_router.h"
#include "platform/speaker_synth.h"

namespace hux {

class RetroHost : public Host {
 public:
  static constexpr int kWidth = 320, kHeight = 200;
  static constexpr int kSampleRate = 48'000;

  RetroHost();
  // stop()s a program still running.
  ~RetroHost() override;
  RetroHost(const RetroHost&) = delete;
  RetroHost& operator=(const RetroHost&) = delete;

  // The program to run, from the first frame on; it returns the exit code. Call once, before the
  // first frame(). A HostStop it lets through ends it as stopped; any other exception as exit
  // code 1 (the frame goes on, black and silent).
  void start(std::function<int()> program);
  // The same for a program that goes on from a restored state within frame `frame`: frames()
  // starts there, and so does the sound's clock.
  void startAt(std::function<int()> program, std::int64_t frame);

  // A source (a key of the frontend's keyboard, a pad's button) went down standing for the PC
  // key `key`, or went up; the PC sees it from the next frame on. Several sources may hold one
  // PC key, which is down while any of them is.
  void press(std::uint32_t source, PcKey key);
  void release(std::uint32_t source);

  // What press() and release() did, by the frame they came before, since clearKeyLog().
  struct KeyChange {
    std::int64_t frame;
    std::uint32_t source;
    PcKey key;  // 0 for a release
  };
  const std::vector<KeyChange>& keyLog() const { return keyLog_; }
  void clearKeyLog() { keyLog_.clear(); }
  // The sources held now, and the key each stands for.
  const std::map<std::uint32_t, PcKey>& held() const { return held_; }
  // Takes `source` as held for `key` without telling the PC, whose keyboard holds the key
  // already (a restored state's).
  void holdQuietly(std::uint32_t source, PcKey key);

  // Unwinds a program still running, through a HostStop from the idle() it waits in; what it
  // reaches on its way (the Program it runs) must still exist. It runs no more after, and
  // ended() is true, with no exit code of its own.
  void stop();

  // Runs the program for one retrace (see above), then renders that span's sound.
  void frame();

  // One frame a retrace: 1,007,000,000,000 / 14,368,000,000 Hz, 70.086.
  static double framesPerSecond();

  // Frames run so far.
  std::int64_t frames() const { return frames_; }
  // The samples per frame are the whole samples of each frame's span at kSampleRate: 684 or 685,
  // so that frames 0 .. n-1 hold exactly samplesBefore(n), none lost or doubled.
  static std::int64_t samplesBefore(std::int64_t frames);

  // The monitor's picture as 320 x 200 pixels of 0x00RRGGBB, row after row: black in text mode.
  const std::uint32_t* picture() const { return picture_.data(); }
  // The last frame's sound: 16-bit stereo, left then right, the speaker in both.
  const std::vector<std::int16_t>& sound() const { return sound_; }
  // The program's exit code, once it has ended by itself.
  std::optional<int> exitCode() const { return exitCode_; }
  bool ended() const { return ended_; }
  // The text lines the program writes.
  void onTextLine(std::function<void(std::string_view, bool)> f) { textSink_ = std::move(f); }

  bool hasDisplay() const override { return true; }
  bool hasAudio() const override { return true; }
  EmuTime idle(EmuTime from, EmuTime until, std::vector<InputEvent>& events) override;
  void present(EmuTime at, const std::uint8_t* pixels, const std::uint8_t* dac,
               const ScreenRect& changed) override;
  void videoMode(EmuTime at, std::uint8_t mode) override;
  void speaker(EmuTime at, std::uint32_t divisor) override;
  void textLine(std::string_view line, bool error) override;

 private:
  std::unique_ptr<ProgramStack> stack_;
  std::function<int()> program_;
  std::int64_t frames_ = 0;
  // The moment the running frame ends: the program hands control back at its first wait there.
  EmuTime boundary_ = 0;
  bool stopping_ = false;
  bool ended_ = false;
  std::optional<int> exitCode_;

  KeyRouter router_;
  std::vector<InputEvent> pending_;
  std::vector<KeyChange> keyLog_;
  std::map<std::uint32_t, PcKey> held_;

  std::vector<std::uint32_t> picture_;
  std::uint32_t palette_[256] = {};
  std::uint8_t dac_[768] = {};
  bool paletteValid_ = false;

  SpeakerSynth synth_;
  std::vector<std::int16_t> mono_, sound_;
  std::function<void(std::string_view, bool)> textSink_;
};

}  // namespace hux
