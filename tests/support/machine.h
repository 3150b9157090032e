#pragma once
// The machines the tests run on: the PC with its run-time services on the headless host, its
// files in memory; and the whole program on the headless host, with the helpers that type keys
// as a player would and run a frame's halves.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/headless/headless_host.h"
#include "platform/pc/file_system.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/pc.h"
#include "platform/runtime.h"
#include "program/headless_game.h"

namespace hux::test {

// The exit code with which `f` ended the program, or nothing when it returned.
template <class F>
std::optional<int> exitCodeOf(F&& f) {
  try {
    f();
  } catch (const ProgramExit& e) {
    return e.code;
  }
  return std::nullopt;
}

inline PcConfig withHeap(std::uint32_t bytes) {
  PcConfig config;
  config.heapBytes = bytes;
  return config;
}
inline PcConfig startingAt(TimeOfDay time) {
  PcConfig config;
  config.startTime = time;
  return config;
}
inline HeadlessHost::Options withoutDisplay() {
  HeadlessHost::Options options;
  options.display = false;
  return options;
}
// The files the build drew, as the game reads them.
inline PcConfig onGameData() {
  PcConfig config;
  config.fileSystem = std::make_shared<PosixFileSystem>(HUX_DATA_DIR);
  return config;
}

// The PC and its run-time services; the files of its current directory are `files`, in memory.
struct Machine {
  explicit Machine(PcConfig config = {}, HeadlessHost::Options options = {})
      : host(options), pc(host, inMemory(std::move(config), files)), runtime(pc) {}

  void write(std::string name, std::vector<std::uint8_t> bytes) const {
    files->put(std::move(name), std::move(bytes));
  }
  void write(std::string name, const std::uint8_t* data, std::size_t size) const {
    files->put(std::move(name), std::vector<std::uint8_t>(data, data + size));
  }
  std::string lastLine() const { return host.lines().empty() ? "" : host.lines().back().text; }

  std::shared_ptr<MemoryFileSystem> files = std::make_shared<MemoryFileSystem>();
  HeadlessHost host;
  Pc pc;
  Runtime runtime;

 private:
  static PcConfig inMemory(PcConfig config, std::shared_ptr<MemoryFileSystem> files) {
    config.fileSystem = std::move(files);
    return config;
  }
};

// The whole program on the headless host, without a display unless the options ask for one.
struct Rig : HeadlessGame {
  explicit Rig(HeadlessHost::Options options = withoutDisplay(), PcConfig config = {})
      : HeadlessGame(options, std::move(config)) {}
  World& w = game.world;

  // Presses and releases `key` (with Shift held when `shift`) and lets the keyboard take it,
  // so that it waits in the BIOS buffer.
  void type(PcKey key, bool shift = false) {
    EmuTime t = pc.now();
    if (shift) host.press(t, keys::leftShift);
    host.tap(t + kNsPerMs, key);
    if (shift) host.release(t + 25 * kNsPerMs, keys::leftShift);
    pc.advanceTo(t + 30 * kNsPerMs);
  }
  // Motion and collisions of one frame.
  void frame() {
    game.updateMotion();
    game.checkCollisions();
  }
  // A set-up world playing room 1 emptied of everything, so that a test puts in it only what
  // it needs; the templates and the hero are as set-up leaves them.
  Room& emptyRoom() {
    game.setUpWorld();
    w.currentRoom = 1;
    w.rooms[1] = Room{};
    return w.rooms[1];
  }
  // Runs the program until `stop` says so after a frame, or until `until`.
  template <class Stop>
  void playUntil(EmuTime until, Stop stop) {
    struct Done {};
    game.afterFrame = [&] {
      if (stop() || pc.now() >= until) throw Done{};
    };
    try {
      game.run();
    } catch (const Done&) {
    }
  }
  // Past the three intro pictures.
  void skipIntro() {
    for (int i = 1; i <= 3; ++i) host.tap(i * 500 * kNsPerMs, keys::space);
  }
};

inline std::unique_ptr<Rig> makeRig() {
  return std::make_unique<Rig>();
}

}  // namespace hux::test
