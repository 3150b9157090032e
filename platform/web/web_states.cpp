#include "platform/web/web_states.h"

#include <emscripten.h>

#include <cstdlib>
#include <vector>

// Strings come back in memory of malloc, for the caller to free; a null one is "".
// clang-format off
EM_ASYNC_JS(char*, huxStatesSave, (const char* version, const char* digest,
                                   const std::uint8_t* bytes, int length), {
  const why = await window.huxStates.save({
    version: UTF8ToString(version),
    digest: UTF8ToString(digest),
    state: HEAPU8.slice(bytes, bytes + length),
  });
  if (!why) return 0;
  const n = lengthBytesUTF8(why) + 1;
  const p = _malloc(n);
  stringToUTF8(why, p, n);
  return p;
});
// The newest record's state length, -1 without one, -2 when it cannot be had (why: text 2).
EM_ASYNC_JS(int, huxStatesNewest, (), {
  return await window.huxStates.newest();
});
// The newest record's version (0), digest (1), or why there is none (2).
EM_JS(char*, huxStatesText, (int which), {
  const s = window.huxStates.text(which);
  const n = lengthBytesUTF8(s) + 1;
  const p = _malloc(n);
  stringToUTF8(s, p, n);
  return p;
});
EM_JS(void, huxStatesBytes, (std::uint8_t* to, int length), {
  window.huxStates.copy(HEAPU8.subarray(to, to + length));
});
// clang-format on

namespace hux::web {

namespace {

std::string taken(char* text) {
  std::string s = text ? text : "";
  std::free(text);
  return s;
}

}  // namespace

std::optional<std::string> saveState(const player::StateRecord& record) {
  std::string why =
      taken(huxStatesSave(record.version.c_str(), record.digest.c_str(), record.state.data(),
                          static_cast<int>(record.state.size())));
  if (why.empty()) return std::nullopt;
  return why;
}

player::RecordRead newestState() {
  const int length = huxStatesNewest();
  if (length == -1) return {};
  if (length < 0) return {std::nullopt, taken(huxStatesText(2))};
  player::StateRecord record{taken(huxStatesText(0)), taken(huxStatesText(1)),
                             std::vector<std::uint8_t>(static_cast<std::size_t>(length))};
  huxStatesBytes(record.state.data(), length);
  return {std::move(record), ""};
}

}  // namespace hux::web
