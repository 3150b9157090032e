/*
 * Reads the text form of a sprite set into frames, and writes frames back into that form. The
 * parser takes one line at a time: key lines fill a table from characters to colours, while frame
 * lines either add a finished frame or open one whose rows are collected. The next key or frame
 * line, or the end of the text, closes the open frame and adds it to the list. That closing comes
 * before a new line is acted on, because frame numbers, references to earlier frames and key
 * changes rely on it.
 */
#include "tools/artbuild/sprite_source.h"

#include <array>
#include <charconv>
#include <optional>
#include <sstream>

#include "tools/artbuild/colour_map.h"
#include "tools/artbuild/palette.h"
#include "tools/artbuild/picture_script.h"

namespace hux::art {

namespace {

std::vector<std::string> words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// Accepts the string only if all of it is one number that fits an int; an empty string gives
// nothing.
std::optional<int> number(const std::string& s) {
  int v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

// Holds the state between lines. Grid rows are kept as text and turned into colours when the frame
// closes, and a key line closes the frame before it changes the table, so a redefined key affects
// later frames only.
struct Parser {
  SourceContext context;
  // Indexed by the character as an unsigned char, since a plain char may be negative. An empty
  // entry is a character with no key.
  std::array<std::optional<std::uint8_t>, 256> keys{};
  SpriteSource out;
  int lineNumber = 0;
  std::string error;

  // The frame being filled from grid rows, if any.
  struct Open {
    int width = 0, height = 0;
    bool top = false;
    bool draw = false;
    // Line number of the first row in the whole text, so that errors in drawing commands point at
    // the right line.
    int firstLine = 0;
    std::vector<std::string> rows;
    // The frame drawn over, for "from".
    std::optional<Image> base;
  };
  std::optional<Open> open;

  bool fail(const std::string& why) {
    error = "line " + std::to_string(lineNumber) + ": " + why;
    return false;
  }

  bool closeGrid() {
    if (!open) return true;
    // Taken out of open before any check, so no frame is left open whether this succeeds or fails.
    Open o = std::move(*open);
    open.reset();
    if (static_cast<int>(o.rows.size()) > o.height) return fail("more rows than the frame is high");
    // A frame made with "from" starts as a copy of the earlier one, and the rows below go over it.
    Image f = o.base ? *o.base : Image(o.width, o.height);
    if (o.draw) {
      std::string commands;
      for (const std::string& r : o.rows) commands += r + "\n";
      std::string why = drawCommands(f, commands, "frame " + std::to_string(out.frames.size() + 1),
                                     o.firstLine, {});
      if (!why.empty()) {
        // Stored without fail, because the message already names its own frame and line.
        error = why;
        return false;
      }
      out.frames.push_back(std::move(f));
      return true;
    }
    // Without "top" the rows sit at the bottom of the frame: 7 rows in a frame 10 high start at
    // row 3.
    int top = o.top ? 0 : o.height - static_cast<int>(o.rows.size());
    for (std::size_t r = 0; r < o.rows.size(); ++r) {
      // Runs over the full width, so a short row is filled with 0. Over a base frame a given row
      // replaces the whole row, and rows not given keep the base's pixels.
      for (int c = 0; c < o.width; ++c) {
        std::optional<std::uint8_t> key;
        if (c < static_cast<int>(o.rows[r].size()))
          key = keys[static_cast<unsigned char>(o.rows[r][c])];
        f.set(c, top + static_cast<int>(r), key.value_or(0));
      }
    }
    out.frames.push_back(std::move(f));
    return true;
  }

  // Numbers start at 1. The pointer leads into the frame list, so it must not be used after
  // another frame is added; callers copy the image first.
  const Image* frameNumbered(const std::string& s) {
    auto n = number(s);
    if (!n || *n < 1 || *n > static_cast<int>(out.frames.size())) return nullptr;
    return &out.frames[static_cast<std::size_t>(*n - 1)];
  }

  bool frameLine(const std::vector<std::string>& w) {
    if (w.size() < 3) return fail("frame needs a number and a size, mirror or copy");
    auto n = number(w[1]);
    // The open frame has been closed by now, so the list's size is the number of the last frame.
    if (!n || *n != static_cast<int>(out.frames.size()) + 1) {
      return fail("frames must be numbered in order; expected frame " +
                  std::to_string(out.frames.size() + 1));
    }
    if (static_cast<int>(out.frames.size()) == static_cast<int>(kMaxFrames)) {
      return fail("a set holds at most 16 frames");
    }
    if (w[2] == "png") return pngFrame(w);
    if (w[2] == "from") {
      if (w.size() < 4) return fail("from needs the number of an earlier frame");
      const Image* from = frameNumbered(w[3]);
      if (!from) return fail("no earlier frame " + w[3]);
      bool top = false, draw = false;
      for (std::size_t k = 4; k < w.size(); ++k) {
        if (w[k] == "top") {
          top = true;
        } else if (w[k] == "draw") {
          draw = true;
        } else {
          return fail("after from N only \"top\" and \"draw\" may follow");
        }
      }
      // Takes its size from the earlier frame and keeps a copy of it as the base. The rows begin
      // on the next line, hence lineNumber + 1.
      open = Open{from->width, from->height, top, draw, lineNumber + 1, {}, *from};
      return true;
    }
    if (w[2] == "mirror" || w[2] == "copy") {
      if (w.size() < 4) return fail(w[2] + " needs the number of an earlier frame");
      const Image* from = frameNumbered(w[3]);
      if (!from) return fail("no earlier frame " + w[3]);
      Image f = *from;
      if (w[2] == "mirror") {
        for (int y = 0; y < f.height; ++y) {
          // Reads from the earlier frame and not from f, whose other half may already be
          // overwritten.
          for (int x = 0; x < f.width; ++x) f.set(x, y, from->at(f.width - 1 - x, y));
        }
      }
      // Starts with each colour mapped to itself. Pixels go through the map once, after all swaps
      // are read, so "a=b b=a" exchanges two colours instead of turning both into one.
      std::array<std::uint8_t, 256> map{};
      for (int i = 0; i < 256; ++i) map[i] = static_cast<std::uint8_t>(i);
      for (std::size_t i = 4; i < w.size(); ++i) {
        const std::string& s = w[i];
        if (s.size() != 3 || s[1] != '=') return fail("a swap is written a=b, not " + s);
        auto a = keys[static_cast<unsigned char>(s[0])];
        auto b = keys[static_cast<unsigned char>(s[2])];
        if (!a || !b) return fail("swap " + s + " names a key that is not defined");
        // The map works on colours, not characters, so a swap also affects pixels drawn with
        // another key of the same colour.
        map[*a] = *b;
      }
      for (std::uint8_t& p : f.pixels) p = map[p];
      out.frames.push_back(std::move(f));
      return true;
    }
    auto x = w[2].find('x');
    auto fw = number(w[2].substr(0, x));
    auto fh = x == std::string::npos ? std::nullopt : number(w[2].substr(x + 1));
    // The same limit as in pngFrame, where 4 plus the pixel count may be at most 65,535.
    if (!fw || !fh || *fw < 1 || *fh < 1 || *fw * *fh > 65'531) {
      return fail("frame size must be WxH, at least 1x1, at most 65,531 pixels");
    }
    bool top = false, draw = false;
    for (std::size_t k = 3; k < w.size(); ++k) {
      if (w[k] == "top") {
        top = true;
      } else if (w[k] == "draw") {
        draw = true;
      } else {
        return fail("after the size only \"top\" and \"draw\" may follow");
      }
    }
    open = Open{*fw, *fh, top, draw, lineNumber + 1, {}, std::nullopt};
    return true;
  }

  bool pngFrame(const std::vector<std::string>& w) {
    if (w.size() != 4) return fail("png takes one file name");
    std::string path = (context.dir / w[3]).string();
    auto png = readPng(path);
    if (!png) return fail(png.error);
    if (4 + static_cast<long>(png.value->width) * png.value->height > 65'535) {
      return fail(w[3] + " is larger than a frame's 65,531 pixels");
    }
    // Marks the colours that have a key so far, so key lines must come before the png frame they
    // are meant for.
    std::array<bool, 256> named{};
    for (const auto& k : keys) {
      if (k) named[*k] = true;
    }
    ColourMatcher matcher(context.palette ? *context.palette : gamePalette(), named);
    auto mapped = mapToPalette(*png.value, w[3], matcher, {false, true});
    if (!mapped) return fail(mapped.error);
    out.frames.push_back(std::move(mapped.value->image));
    return true;
  }

  bool line(const std::string& raw) {
    std::string text = raw;
    if (!text.empty() && text.back() == '\r') text.pop_back();
    // In a "draw" frame everything up to the next frame line is a command, even a line that starts
    // with "key". Blank and comment lines are stored too, which keeps the line numbers in step for
    // drawCommands.
    if (open && open->draw) {
      std::vector<std::string> w = words(text);
      if (w.empty() || w[0] != "frame") {
        open->rows.push_back(text);
        return true;
      }
    }
    // A grid row is a line without spaces that does not start with '#'. Key and frame lines
    // contain spaces, so they pass on to the checks below.
    if (open && !open->draw && !text.empty() && text[0] != '#' &&
        text.find(' ') == std::string::npos) {
      if (static_cast<int>(text.size()) > open->width) return fail("row wider than the frame");
      for (char c : text) {
        if (c != '.' && !keys[static_cast<unsigned char>(c)]) {
          return fail(std::string("no key for '") + c + "'");
        }
      }
      open->rows.push_back(text);
      return true;
    }
    std::vector<std::string> w = words(text);
    // Returns before the grid is closed, so blank lines and comments may stand between its rows.
    if (w.empty() || w[0][0] == '#') return true;
    if (!closeGrid()) return false;
    if (w[0] == "key") {
      if (w.size() != 3 || w[1].size() != 1) return fail("key needs one character and a colour");
      auto c = colourByName(w[2]);
      if (!c) return fail("unknown colour " + w[2]);
      keys[static_cast<unsigned char>(w[1][0])] = *c;
      return true;
    }
    if (w[0] == "frame") return frameLine(w);
    return fail("unknown line: " + w[0]);
  }
};

}  // namespace

Result<SpriteSource> parseSpriteSource(const std::string& text, const SourceContext& context) {
  Parser p;
  p.context = context;
  // '.' is colour 0 without a key line; a key line can still change it.
  p.keys['.'] = 0;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) {
    ++p.lineNumber;
    if (!p.line(l)) return Result<SpriteSource>::fail(p.error);
  }
  // No line follows the last frame to close it, so it is closed here.
  if (!p.closeGrid()) return Result<SpriteSource>::fail(p.error);
  if (p.out.frames.empty()) return Result<SpriteSource>::fail("no frames");
  return {std::move(p.out), {}};
}

// Gives each colour a character when it first appears and writes its key line at that moment. Keys
// and grids go into separate streams, because all keys are known only after the last pixel but
// must stand before the first frame.
Result<std::string> writeSpriteSource(const std::vector<Image>& frames) {
  // Letters first, so a figure reads as letters on dots; never '.', '#' (a comment) or a space.
  static constexpr std::string_view kChars =
      "KRrdhsStwbBnlypPqoOfFvVuaceg"
      "ijkmxzACDEGHIJLMNQTUWXYZ0123456789+-*/=<>!?%&@$^~:;,_|()[]{}'\"`";
  // A zero entry means the colour has no character yet. Colour 0 gets '.' at once and uses none of
  // kChars.
  std::array<char, 256> charOf{};
  charOf[0] = '.';
  std::size_t next = 0;
  std::ostringstream keys, grids;
  keys << "key . 0\n";
  for (std::size_t n = 0; n < frames.size(); ++n) {
    const Image& f = frames[n];
    grids << "\nframe " << n + 1 << " " << f.width << "x" << f.height << " top\n";
    for (int y = 0; y < f.height; ++y) {
      std::string row;
      for (int x = 0; x < f.width; ++x) {
        std::uint8_t c = f.at(x, y);
        if (charOf[c] == 0) {
          if (next == kChars.size()) {
            return Result<std::string>::fail(
                "more colours than a sprite source has key characters");
          }
          charOf[c] = kChars[next++];
          // The name comes from the ramps in use now, so the text should be read back under the
          // same palette to give the same colours.
          keys << "key " << charOf[c] << " " << colourName(c) << "\n";
        }
        row += charOf[c];
      }
      // A grid row is never empty: an empty line would not be read as a row.
      while (row.size() > 1 && row.back() == '.') row.pop_back();
      // The dots cut from the end come back on reading, as closeGrid fills short rows with colour
      // 0.
      grids << row << "\n";
    }
  }
  return {"# Written by huxtool tosource.\n" + keys.str() + grids.str(), {}};
}

}  // namespace hux::art
