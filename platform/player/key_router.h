#pragma once
// Which PC keys the program has been told are down, from any number of keys of the host's
// keyboard and pad controls (each a "source") that may stand for the same PC key, and across a
// pause. The program sees a PC key go down when its first source goes down and up when its last
// one goes up. While paused, nothing reaches it: a source pressed during a pause is swallowed up
// to its release, and a PC key whose sources all went up during the pause goes up at the resume,
// stamped with the moment the clock stopped, so no key is lost, doubled or left stuck.

#include <cstdint>
#include <map>
#include <vector>

#include "platform/host.h"
#include "platform/player/key_names.h"

namespace hux {

class KeyRouter {
 public:
  // Source ids: a key is its place; a pad control carries its device.
  static std::uint32_t keySource(HostKey place) { return place; }
  static bool isKey(std::uint32_t source) { return source < 0x10000u; }
  static std::uint32_t padSource(int device, int control) {
    return 0x10000u + (static_cast<std::uint32_t>(device) << 8) +
           static_cast<std::uint32_t>(control);
  }
  static bool onDevice(std::uint32_t source, int device) {
    return source >= 0x10000u && ((source - 0x10000u) >> 8) == static_cast<std::uint32_t>(device);
  }

  // `source` went down standing for `key` (0: for nothing the program sees, such as a host
  // action). A source already down (the desktop's own repeat) changes nothing.
  void press(std::uint32_t source, PcKey key, bool paused, EmuTime at,
             std::vector<InputEvent>& out) {
    if (sources_.count(source)) return;
    if (paused || key == 0) {
      sources_[source] = 0;
      return;
    }
    sources_[source] = key;
    if (held_[key]++ == 0 && !told_.count(key)) {
      told_[key] = true;
      out.push_back({InputEvent::Kind::keyDown, key, at});
    }
  }

  // `source` went up; it stands for what it stood for when it went down.
  void release(std::uint32_t source, bool paused, EmuTime at, std::vector<InputEvent>& out) {
    auto it = sources_.find(source);
    if (it == sources_.end()) return;
    const PcKey key = it->second;
    sources_.erase(it);
    if (key == 0) return;
    if (--held_[key] == 0) {
      held_.erase(key);
      if (!paused) {
        told_.erase(key);
        out.push_back({InputEvent::Kind::keyUp, key, at});
      }
    }
  }

  // Every source of a device that went away goes up.
  void releaseDevice(int device, bool paused, EmuTime at, std::vector<InputEvent>& out) {
    releaseIf([device](std::uint32_t s) { return onDevice(s, device); }, paused, at, out);
  }
  // Every key of the keyboard goes up: the host lost the keyboard and hears no more of them.
  void releaseKeys(bool paused, EmuTime at, std::vector<InputEvent>& out) {
    releaseIf(&isKey, paused, at, out);
  }

  // The pause ended at `at`: the keys let go during it go up now.
  void resume(EmuTime at, std::vector<InputEvent>& out) {
    for (auto it = told_.begin(); it != told_.end();) {
      if (!held_.count(it->first)) {
        out.push_back({InputEvent::Kind::keyUp, it->first, at});
        it = told_.erase(it);
      } else {
        ++it;
      }
    }
  }

  bool down(std::uint32_t source) const { return sources_.count(source) != 0; }

  // Nothing held, nothing told: a new machine.
  void clear() {
    sources_.clear();
    held_.clear();
    told_.clear();
  }

 private:
  template <typename Which>
  void releaseIf(Which which, bool paused, EmuTime at, std::vector<InputEvent>& out) {
    std::vector<std::uint32_t> gone;
    for (const auto& [source, key] : sources_) {
      if (which(source)) gone.push_back(source);
    }
    for (std::uint32_t s : gone) release(s, paused, at, out);
  }

  std::map<std::uint32_t, PcKey> sources_;  // sources down, and the key each stands for
  std::map<PcKey, int> held_;               // how many sources hold each key
  std::map<PcKey, bool> told_;              // keys the program was told are down
};

}  // namespace hux
