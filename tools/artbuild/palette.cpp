/*
 * Turns sixteen ramps of key colours into a 256-colour table of RGB bytes, and translates between
 * colour names, indexes and RGB values. The ramps in use sit in one function-local list that
 * usePalette replaces as a whole, adding one to a generation counter. ramps and gamePalette each
 * keep a table with the generation it was built for, and rebuild it in place on the first call
 * after a change. Name lookups go through ramps, so they follow the palette in use at the time of
 * the call.
 */
#include "tools/artbuild/palette.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <sstream>

namespace hux::art {

namespace {

struct Key {
  int at;  // shade 0 to 15
  int r, g, b;
};

struct RampSource {
  std::string name;
  std::vector<Key> keys;
};

// Each ramp runs through its key colours; shades between keys are blended. These are the
// colours of assets/palette.txt, for the programs that run without the art's sources.
const std::vector<RampSource>& builtInSources() {
  static const std::vector<RampSource> kSources = {
      {"grey", {{0, 0, 0}, {15, 252, 252, 252}}},
      {"skin", {{0, 44, 16, 8}, {8, 212, 136, 92}, {15, 252, 220, 184}}},
      {"red", {{0, 36, 0, 4}, {8, 200, 24, 24}, {15, 252, 180, 160}}},
      {"fire", {{0, 64, 8, 0}, {6, 220, 72, 0}, {11, 252, 176, 16}, {15, 252, 252, 200}}},
      {"gold", {{0, 48, 32, 0}, {9, 232, 188, 32}, {15, 252, 248, 196}}},
      {"leaf", {{0, 4, 24, 4}, {8, 60, 152, 40}, {15, 208, 248, 144}}},
      {"teal", {{0, 0, 24, 28}, {8, 24, 140, 148}, {15, 180, 248, 240}}},
      {"sky", {{0, 8, 16, 56}, {8, 64, 124, 220}, {15, 200, 228, 252}}},
      {"night", {{0, 4, 4, 16}, {8, 40, 44, 96}, {15, 140, 148, 200}}},
      {"violet", {{0, 20, 4, 32}, {8, 132, 60, 180}, {15, 236, 196, 252}}},
      {"wood", {{0, 28, 12, 4}, {8, 144, 88, 40}, {15, 236, 196, 132}}},
      {"stone", {{0, 20, 18, 16}, {8, 124, 116, 104}, {15, 228, 224, 212}}},
      {"brick", {{0, 32, 8, 4}, {8, 152, 64, 40}, {15, 240, 172, 140}}},
      {"steel", {{0, 12, 16, 24}, {8, 92, 108, 132}, {15, 220, 232, 248}}},
      {"sand", {{0, 40, 28, 12}, {8, 192, 156, 96}, {15, 252, 240, 204}}},
      {"rose", {{0, 40, 4, 24}, {8, 208, 72, 140}, {15, 252, 200, 228}}},
  };
  return kSources;
}

// Starts as a copy of the built-in ramps, because usePalette overwrites this list while
// builtInSources stays constant.
std::vector<RampSource>& currentSources() {
  static std::vector<RampSource> sources = builtInSources();
  return sources;
}

const std::vector<RampSource>& rampSources() {
  return currentSources();
}

// Bumped whenever the palette is replaced, so the tables built from it are built again.
int& generation() {
  static int g = 0;
  return g;
}

// Rounds to the nearest multiple of 4. The clamp is needed at the top: 255 / 4 + 0.5 is 64.25,
// which gives 256 and would wrap to 0 in a byte, so it becomes 252.
std::uint8_t toMultipleOf4(double v) {
  int i = static_cast<int>(v / 4.0 + 0.5) * 4;
  return static_cast<std::uint8_t>(std::clamp(i, 0, 252));
}

Rgb buildPalette() {
  Rgb rgb{};
  int ramp = 0;
  for (const RampSource& src : rampSources()) {
    for (int shade = 0; shade < 16; ++shade) {
      // Finds the pair of keys around the shade. With keys at 0, 8 and 15, shade 8 stays on the
      // first pair with t = 1 and so gets the second key's colour; shade 9 moves to the second
      // pair with t = 1/7, where a red running from 200 to 252 gives 207.4, stored as 208.
      std::size_t k = 0;
      while (k + 1 < src.keys.size() && src.keys[k + 1].at < shade) ++k;
      const Key& a = src.keys[k];
      // At the last key, or with only one, b is the same key as a, and the test for equal shades
      // below avoids a division by zero.
      const Key& b = src.keys[std::min(k + 1, src.keys.size() - 1)];
      double t = b.at == a.at ? 0.0 : double(shade - a.at) / double(b.at - a.at);
      // Below the first key's shade t is negative, so those shades take the first key's colour.
      t = std::clamp(t, 0.0, 1.0);
      // Three bytes a colour: ramp 1, shade 1 is colour 17 and starts at byte 51.
      std::size_t at = static_cast<std::size_t>(ramp * 16 + shade) * 3;
      rgb[at] = toMultipleOf4(a.r + (b.r - a.r) * t);
      rgb[at + 1] = toMultipleOf4(a.g + (b.g - a.g) * t);
      rgb[at + 2] = toMultipleOf4(a.b + (b.b - a.b) * t);
    }
    ++ramp;
  }
  return rgb;
}

}  // namespace

const std::vector<Ramp>& ramps() {
  static std::vector<Ramp> table;
  // No generation is -1, so the first call builds the table.
  static int builtFor = -1;
  if (builtFor != generation()) {
    table.clear();
    std::uint8_t first = 0;
    for (const RampSource& src : rampSources()) {
      table.push_back({src.name, first});
      // Wraps to 0 after the sixteenth ramp, when no ramp is left to use it.
      first = static_cast<std::uint8_t>(first + 16);
    }
    builtFor = generation();
  }
  return table;
}

const Rgb& gamePalette() {
  static Rgb palette{};
  static int builtFor = -1;
  if (builtFor != generation()) {
    palette = buildPalette();
    builtFor = generation();
  }
  return palette;
}

// The new ramps gather in a local list and replace the current one only after the last check, so
// each early return leaves the palette alone. Blank and '#' lines are skipped but still counted
// for the messages.
std::string usePalette(const std::string& text) {
  std::vector<RampSource> sources;
  std::istringstream in(text);
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    std::istringstream words(line);
    std::string name;
    if (!(words >> name) || name[0] == '#') continue;
    auto where = [&] { return "line " + std::to_string(number) + ": "; };
    // colourByName reads the digits after a ramp's name as the shade, so a digit in the name would
    // make the split ambiguous.
    if (name.find_first_of("0123456789") != std::string::npos) {
      return where() + "a ramp's name has no digits (" + name + ")";
    }
    RampSource ramp{name, {}};
    for (std::string key; words >> key;) {
      Key k{};
      char c1 = 0, c2 = 0, c3 = 0;
      std::istringstream ks(key);
      // The peek for EOF rejects anything left after the blue value, as in "8:1,2,3x".
      if (!(ks >> k.at >> c1 >> k.r >> c2 >> k.g >> c3 >> k.b) || c1 != ':' || c2 != ',' ||
          c3 != ',' || ks.peek() != EOF || k.at < 0 || k.at > 15 || k.r < 0 || k.r > 255 ||
          k.g < 0 || k.g > 255 || k.b < 0 || k.b > 255) {
        return where() + "a key colour is SHADE:RED,GREEN,BLUE (0-15:0-255,0-255,0-255), not " +
               key;
      }
      // Strictly rising shades keep the divisor in buildPalette above zero.
      if (!ramp.keys.empty() && k.at <= ramp.keys.back().at) {
        return where() + "key colours go from dark to light, each at a higher shade";
      }
      ramp.keys.push_back(k);
    }
    if (ramp.keys.empty()) return where() + "ramp " + name + " has no key colours";
    sources.push_back(std::move(ramp));
  }
  if (sources.size() != 16) {
    return "needs 16 ramps of 16 shades for 256 colours, not " + std::to_string(sources.size());
  }
  currentSources() = std::move(sources);
  ++generation();
  return {};
}

// Tries the fixed names, then a plain number, then each ramp's name as a prefix with the shade
// after it. With the built-in ramps "steel7" is 208 + 7 = 215.
std::optional<std::uint8_t> colourByName(std::string_view name) {
  if (name == "black") return 0;
  if (name == "white") return 15;
  auto number = [](std::string_view digits) -> std::optional<int> {
    int v = 0;
    if (digits.empty()) return std::nullopt;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
    if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return v;
  };
  if (auto n = number(name)) {
    if (*n >= 0 && *n <= 255) return static_cast<std::uint8_t>(*n);
    return std::nullopt;
  }
  for (const Ramp& r : ramps()) {
    // One ramp's name may begin another's. The remainder then holds letters, fails as a number,
    // and the search goes on.
    if (name.substr(0, r.name.size()) != r.name) continue;
    auto shade = number(name.substr(r.name.size()));
    if (shade && *shade >= 0 && *shade <= 15) return static_cast<std::uint8_t>(r.first + *shade);
  }
  return std::nullopt;
}

std::string colourName(std::uint8_t index) {
  const std::vector<Ramp>& all = ramps();
  std::size_t ramp = index / 16u;
  // Falls back to the plain number, which colourByName also reads.
  if (ramp >= all.size()) return std::to_string(index);
  return std::string(all[ramp].name) + std::to_string(index % 16);
}

std::uint8_t nearestColour(const Rgb& palette, int r, int g, int b, bool skipZero) {
  int best = skipZero ? 1 : 0;
  // A negative distance means no colour has been tried yet, so the first candidate is taken
  // whatever its distance.
  long bestDistance = -1;
  for (int i = best; i < 256; ++i) {
    long dr = r - palette[i * 3], dg = g - palette[i * 3 + 1], db = b - palette[i * 3 + 2];
    long d = dr * dr + dg * dg + db * db;
    if (bestDistance < 0 || d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return static_cast<std::uint8_t>(best);
}

}  // namespace hux::art
