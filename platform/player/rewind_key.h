#pragma once
// The key held for rewind, as a host hears it: held while it is down, and a press let go before
// the program looked counts once, so that a tap between two frames is never lost.

#include <optional>

#include "platform/host.h"

namespace hux::player {

class RewindKey {
 public:
  void down(HostKey key) {
    key_ = key;
    pressed_ = true;
  }
  void up(HostKey key) {
    if (key_ == key) key_.reset();
  }
  // The keys the host no longer hears (the focus lost) are all let go.
  void letGo() { key_.reset(); }
  // Whether it is held now.
  bool held() const { return key_.has_value(); }
  // Whether it is held, or was pressed since the last call.
  bool take() {
    const bool was = pressed_ || key_.has_value();
    pressed_ = false;
    return was;
  }

 private:
  std::optional<HostKey> key_;
  bool pressed_ = false;
};

}  // namespace hux::player
