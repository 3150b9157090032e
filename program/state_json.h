#pragma once
// The state of a run as JSON: the world's records with the world model's own field names, the
// text lines and tones of the run and how it ended. huxsim and the game write the same, so that
// a run and its replay compare field by field.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "game/world.h"
#include "platform/capture.h"

namespace hux {

using OrderedJson = nlohmann::ordered_json;

OrderedJson actorJson(const Actor& a);
OrderedJson propJson(const Prop& p);
// Adds the "actors" and "props" members of a room to `j`.
void addSlots(OrderedJson& j, const Room& r);
OrderedJson roomJson(const Room& r);
// Tones from index `from` on; one still sounding lasts until `now`.
OrderedJson tonesJson(const std::vector<Tone>& tones, std::size_t from, EmuTime now);

struct RunEnd {
  EmuTime at = 0;
  std::optional<int> exitCode;  // empty when the run was stopped
  std::int64_t frames = 0;      // room-loop frames played
  // The last picture the monitor showed, if any: when, and a digest of its pixels and colours.
  std::optional<EmuTime> lastPictureAt;
  std::uint64_t lastPictureDigest = 0;
};

// The digest of a picture for RunEnd: 64-bit FNV-1a over the 64,000 pixels and the 768 DAC
// intensities.
std::uint64_t pictureDigest(const std::uint8_t* pixels, const std::uint8_t* dac);

// The whole state at the end of a run; "lastPicture" (its moment and digest) comes last.
OrderedJson stateJson(const World& w, const RunEnd& end, const std::vector<TextLine>& lines,
                      const std::vector<Tone>& tones);

// The text of `j` as written to a file: ASCII only, one line. The game's strings are 8-bit DOS
// text; each byte is written as the character of that code.
std::string jsonText(const OrderedJson& j);

}  // namespace hux
