/*
 * Turns the state of the frontend's devices into presses and releases for the host. Keyboard
 * events are queued under a mutex as they come and drained by read(), while the pad and stick are
 * polled there and compared with what was held before, so that the host hears only of changes.
 * That remembered state can be packed into bits and restored.
 */
#include "platform/libretro/retro_input.h"

#include "platform/libretro/retro_keys.h"

namespace hux {

namespace {

// Source ids for the host's key router: the keyboard's keys are their libretro codes.
constexpr std::uint32_t kPadSource = 0x10000;
// Four ids from here: 0x10100 and 0x10101 for X towards negative and positive, 0x10102 and 0x10103
// for Y. They stay clear of the pad's, which are 0x10000 plus an id below 16.
constexpr std::uint32_t kStickSource = 0x10100;

}  // namespace

void RetroInput::keyboardEvent(bool down, unsigned retroKey) {
  std::lock_guard lock(mutex_);
  keys_.emplace_back(retroKey, down);
}

void RetroInput::clear() {
  std::lock_guard lock(mutex_);
  keys_.clear();
  held_ = {};
  stickX_ = {};
  stickY_ = {};
}

void RetroInput::stick(retro_input_state_t state, AxisDirections& axis, unsigned id,
                       std::uint32_t source, RetroHost& host) {
  const int value = state(0, RETRO_DEVICE_ANALOG, RETRO_DEVICE_INDEX_ANALOG_LEFT, id);
  AxisDirections::Change changes[2];
  // One move can bring two changes, as when the stick swings from one side to the other between
  // two reads.
  const int n = axis.move(value, changes);
  for (int i = 0; i < n; ++i) {
    const std::uint32_t s = source + (changes[i].positive ? 1 : 0);
    if (changes[i].down) {
      host.press(s, stickKey(id, changes[i].positive));
    } else {
      host.release(s);
    }
  }
}

void RetroInput::read(retro_input_state_t state, RetroHost& host) {
  {
    std::lock_guard lock(mutex_);
    for (const auto& [code, down] : keys_) {
      const PcKey key = pcKeyFromRetroKey(code);
      // A key that stands for nothing is skipped going down and going up alike, so the host never
      // hears of it.
      if (key == 0) continue;
      if (down) {
        host.press(code, key);
      } else {
        host.release(code);
      }
    }
    keys_.clear();
  }
  for (const RetroPadControl& c : padControls()) {
    const bool held = state(0, RETRO_DEVICE_JOYPAD, 0, c.id) != 0;
    if (held == held_[c.id]) continue;
    held_[c.id] = held;
    if (held) {
      host.press(kPadSource + c.id, c.key);
    } else {
      host.release(kPadSource + c.id);
    }
  }
  stick(state, stickX_, RETRO_DEVICE_ID_ANALOG_X, kStickSource, host);
  stick(state, stickY_, RETRO_DEVICE_ID_ANALOG_Y, kStickSource + 2, host);
}

// Bits 0 to 15 are the pad's controls by id, 16 and 17 the stick's X towards negative and
// positive, 18 and 19 its Y. A (id 8) with the stick right gives 0x100 | 0x20000 = 0x20100.
// setHeldBits() must keep the same layout.
std::uint32_t RetroInput::heldBits() const {
  std::uint32_t bits = 0;
  for (std::size_t i = 0; i < held_.size(); ++i) bits |= held_[i] ? 1u << i : 0u;
  bits |= (stickX_.down(false) ? 1u << 16 : 0u) | (stickX_.down(true) ? 1u << 17 : 0u);
  bits |= (stickY_.down(false) ? 1u << 18 : 0u) | (stickY_.down(true) ? 1u << 19 : 0u);
  return bits;
}

void RetroInput::setHeldBits(std::uint32_t bits) {
  for (std::size_t i = 0; i < held_.size(); ++i) held_[i] = (bits >> i) & 1u;
  // A direction held is one pushed all the way.
  auto set = [](AxisDirections& axis, bool negative, bool positive) {
    // Starts from a fresh axis, so that nothing of the earlier position affects the restored one.
    axis = {};
    AxisDirections::Change ignored[2];
    if (negative) axis.move(-32768, ignored);
    if (positive) axis.move(32767, ignored);
  };
  set(stickX_, (bits >> 16) & 1u, (bits >> 17) & 1u);
  set(stickY_, (bits >> 18) & 1u, (bits >> 19) & 1u);
}

std::vector<retro_input_descriptor> RetroInput::descriptors() {
  std::vector<retro_input_descriptor> d;
  for (const RetroPadControl& c : padControls()) {
    d.push_back({0, RETRO_DEVICE_JOYPAD, 0, c.id, c.description});
  }
  d.push_back({0, RETRO_DEVICE_ANALOG, RETRO_DEVICE_INDEX_ANALOG_LEFT, RETRO_DEVICE_ID_ANALOG_X,
               "Left, Right (walk)"});
  d.push_back({0, RETRO_DEVICE_ANALOG, RETRO_DEVICE_INDEX_ANALOG_LEFT, RETRO_DEVICE_ID_ANALOG_Y,
               "Up, Down (climb)"});
  d.push_back({0, 0, 0, 0, nullptr});
  return d;
}

}  // namespace hux
