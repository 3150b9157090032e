/*
 * Runs line-by-line drawing programs, from a string or from a file, on an image. Both entry points
 * make one Interpreter, whose runText splits each line into tokens and hands them to command,
 * which checks the arguments and calls the canvas. repeat goes back into command with moved
 * arguments, and include goes back into run with a greater depth. A failure travels up as false,
 * and the first message stored in error_ stays, so it names the innermost file and line. Commands
 * draw at once, so those before a failing line have already changed the image.
 */
#include "tools/artbuild/picture_script.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tools/artbuild/canvas.h"
#include "tools/artbuild/colour_map.h"
#include "tools/artbuild/palette.h"

namespace hux::art {

namespace {

// The first file runs at depth 0 and each include adds one, so a file that includes itself ends
// with an error instead of endless recursion.
constexpr int kMaxIncludeDepth = 8;

// The quoted flag outlives the quotes themselves: a quoted "12" is refused as a number or a
// colour, and the text command demands it for its words.
struct Token {
  std::string text;
  bool quoted = false;
};

// Splits a line into words and quoted strings. There is no escape, so a quoted string cannot hold
// a quote, but it may hold spaces and '#' or be empty. A carriage return counts as a space, so
// files with CRLF line ends read the same. An empty or comment-only line succeeds with no tokens.
bool tokenize(const std::string& line, std::vector<Token>& out, std::string& error) {
  std::size_t i = 0;
  while (i < line.size()) {
    char c = line[i];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
    } else if (c == '#') {
      return true;
    } else if (c == '"') {
      std::size_t end = line.find('"', i + 1);
      if (end == std::string::npos) {
        error = "unclosed quote";
        return false;
      }
      out.push_back({line.substr(i + 1, end - i - 1), true});
      i = end + 1;
    } else {
      // A '#' ends a word even without a space before it: "7#dark" gives the token 7, and the next
      // pass stops at the comment. A quote inside a word is an ordinary character.
      std::size_t end = line.find_first_of(" \t\r#", i);
      if (end == std::string::npos) end = line.size();
      out.push_back({line.substr(i, end - i), false});
      i = end;
    }
  }
  return true;
}

// One instance serves a program and all it includes, so they share the canvas and the stored
// error.
class Interpreter {
 public:
  Interpreter(Image& image, const SpriteLibrary& sprites) : canvas_(image), sprites_(sprites) {}

  // Passes on the file's own folder, so names in an included file are looked up beside that file
  // and not beside the one that included it.
  bool run(const std::filesystem::path& path, int depth) {
    std::ifstream in(path);
    if (!in) return fail(path.filename().string() + ": cannot be read");
    std::stringstream text;
    text << in.rdbuf();
    return runText(text.str(), path.filename().string(), path.parent_path(), 1, depth);
  }

  bool runText(const std::string& text, const std::string& source, const std::filesystem::path& dir,
               int firstLine, int depth) {
    std::istringstream in(text);
    std::string line;
    // The loop counts before it uses the number, so the first line read gets firstLine itself.
    int number = firstLine - 1;
    while (std::getline(in, line)) {
      ++number;
      std::vector<Token> t;
      std::string why;
      // command reads t[0] without a check, so lines with no tokens must be stopped here.
      if (!tokenize(line, t, why) || (!t.empty() && !command(dir, t, depth, why))) {
        // When an included file fails, error_ already holds its message and why is empty. The test
        // keeps the outer line from replacing it.
        if (error_.empty()) error_ = source + " line " + std::to_string(number) + ": " + why;
        return false;
      }
    }
    return true;
  }

  const std::string& error() const { return error_; }

 private:
  bool fail(const std::string& why) {
    if (error_.empty()) error_ = why;
    return false;
  }

  // The whole token must be one number: "12px" fails, and so does a value too large for int. A
  // minus sign is accepted, a plus sign is not. Use v only when this returns true.
  static bool integer(const Token& t, int& v) {
    if (t.quoted) return false;
    auto [end, ec] = std::from_chars(t.text.data(), t.text.data() + t.text.size(), v);
    return ec == std::errc() && end == t.text.data() + t.text.size();
  }

  // Reads the arguments named by `kinds`: 'i' an integer, 'c' a colour, 'r' a ramp.
  bool args(const std::vector<Token>& t, std::size_t from, std::string_view kinds,
            std::vector<int>& out, std::string& why) {
    // Checks only that there are enough arguments, as text and repeat have more tokens to read
    // afterwards; exact adds the upper limit.
    if (t.size() < from + kinds.size()) {
      why = t[0].text + " needs " + std::to_string(kinds.size()) + " arguments";
      return false;
    }
    for (std::size_t k = 0; k < kinds.size(); ++k) {
      const Token& a = t[from + k];
      int v = 0;
      if (kinds[k] == 'i') {
        if (!integer(a, v)) return bad(a, "a number", why);
      } else if (kinds[k] == 'c') {
        auto c = a.quoted ? std::nullopt : colourByName(a.text);
        if (!c) return bad(a, "a colour", why);
        v = *c;
      } else {
        // A ramp is looked up as its shade 0, so the value is the ramp's first colour: with the
        // built-in palette "stone" becomes "stone0", which is 176.
        auto c = a.quoted ? std::nullopt : colourByName(a.text + "0");
        if (!c) return bad(a, "a ramp", why);
        v = *c;
      }
      // Values are appended, one for each letter of kinds, so the caller must pass an empty vector
      // for its indexes to match.
      out.push_back(v);
    }
    return true;
  }

  static bool bad(const Token& a, const char* what, std::string& why) {
    why = "\"" + a.text + "\" is not " + what;
    return false;
  }

  // For commands with a fixed argument list: after success v[k] belongs to letter k of kinds.
  bool exact(const std::vector<Token>& t, std::string_view kinds, std::vector<int>& v,
             std::string& why) {
    if (!args(t, 1, kinds, v, why)) return false;
    if (t.size() != kinds.size() + 1) {
      why = t[0].text + " takes " + std::to_string(kinds.size()) + " arguments";
      return false;
    }
    return true;
  }

  // Needs at least one token. In each branch the indexes into v follow the letters of the kinds
  // string: for box, "iiiiri" puts the ramp's first colour in v[4] and the shade in v[5].
  bool command(const std::filesystem::path& dir, const std::vector<Token>& t, int depth,
               std::string& why) {
    const std::string& op = t[0].text;
    std::vector<int> v;
    auto u8 = [](int c) { return static_cast<std::uint8_t>(c); };
    if (op == "fill") {
      if (!exact(t, "c", v, why)) return false;
      canvas_.rect(0, 0, canvas_.image().width, canvas_.image().height, u8(v[0]));
    } else if (op == "rect" || op == "outline") {
      if (!exact(t, "iiiic", v, why)) return false;
      (canvas_.*(op == "rect" ? &Canvas::rect : &Canvas::outline))(v[0], v[1], v[2], v[3],
                                                                   u8(v[4]));
    } else if (op == "box") {
      if (!exact(t, "iiiiri", v, why)) return false;
      canvas_.box(v[0], v[1], v[2], v[3], u8(v[4]), v[5]);
    } else if (op == "vramp" || op == "hramp") {
      if (!exact(t, "iiiirii", v, why)) return false;
      (canvas_.*(op == "vramp" ? &Canvas::vramp : &Canvas::hramp))(v[0], v[1], v[2], v[3], u8(v[4]),
                                                                   v[5], v[6]);
    } else if (op == "line") {
      if (!exact(t, "iiiic", v, why)) return false;
      canvas_.line(v[0], v[1], v[2], v[3], u8(v[4]));
    } else if (op == "disc" || op == "ring") {
      if (!exact(t, "iiic", v, why)) return false;
      (canvas_.*(op == "disc" ? &Canvas::disc : &Canvas::ring))(v[0], v[1], v[2], u8(v[3]));
    } else if (op == "ellipse") {
      if (!exact(t, "iiiic", v, why)) return false;
      canvas_.ellipse(v[0], v[1], v[2], v[3], u8(v[4]));
    } else if (op == "poly") {
      // The command word and the colour make two tokens and each point adds two, so a valid count
      // is even, and three points make 8.
      if (t.size() < 8 || t.size() % 2 != 0) {
        why = "poly needs a colour and at least three points";
        return false;
      }
      if (!args(t, 1, "c", v, why)) return false;
      std::vector<int> points;
      // Builds one 'i' for each coordinate, so eight tokens ask for six integers.
      if (!args(t, 2, std::string(t.size() - 2, 'i'), points, why)) return false;
      canvas_.polygon(points, u8(v[0]));
    } else if (op == "edge") {
      if (t.size() == 6) {
        if (!exact(t, "ciiii", v, why)) return false;
        canvas_.edge(u8(v[0]), v[1], v[2], v[3], v[4]);
      } else {
        if (!exact(t, "c", v, why)) return false;
        canvas_.edge(u8(v[0]), 0, 0, canvas_.image().width, canvas_.image().height);
      }
    } else if (op == "image") {
      return image(dir, t, why);
    } else if (op == "shade") {
      if (!exact(t, "iiiii", v, why)) return false;
      canvas_.shade(v[0], v[1], v[2], v[3], v[4]);
    } else if (op == "bricks") {
      if (!exact(t, "iiiiiirii", v, why)) return false;
      canvas_.bricks(v[0], v[1], v[2], v[3], v[4], v[5], u8(v[6]), v[7], v[8]);
    } else if (op == "tiles") {
      if (!exact(t, "iiiiiiri", v, why)) return false;
      canvas_.tiles(v[0], v[1], v[2], v[3], v[4], v[5], u8(v[6]), v[7]);
    } else if (op == "speckle") {
      if (!exact(t, "iiiicii", v, why)) return false;
      canvas_.speckle(v[0], v[1], v[2], v[3], u8(v[4]), v[5], v[6]);
    } else if (op == "stars") {
      if (!exact(t, "iiiiii", v, why)) return false;
      canvas_.stars(v[0], v[1], v[2], v[3], v[4], v[5]);
    } else if (op == "ladder") {
      if (!exact(t, "iii", v, why)) return false;
      ladder(v[0], v[1], v[2]);
    } else if (op == "sprite") {
      return sprite(t, why);
    } else if (op == "text") {
      return text(t, why);
    } else if (op == "repeat") {
      return repeat(dir, t, depth, why);
    } else if (op == "include") {
      if (t.size() != 2) {
        why = "include takes one file name";
        return false;
      }
      if (depth >= kMaxIncludeDepth) {
        why = "includes nested too deep";
        return false;
      }
      // run stores its own error, so why stays empty here and the message names the included file.
      return run(dir / t[1].text, depth + 1);
    } else {
      why = "unknown command " + op;
      return false;
    }
    return true;
  }

  // repeat N DX DY COMMAND...: the command N times, its position moved by (DX, DY) each time.
  bool repeat(const std::filesystem::path& dir, const std::vector<Token>& t, int depth,
              std::string& why) {
    std::vector<int> v;
    if (!args(t, 1, "iii", v, why)) return false;
    // Neither repeat nor include begins with a position: moving a nested repeat would change its
    // count. Refusing them also keeps the work of one line within 1000 commands.
    if (t.size() < 6 || t[4].text == "repeat" || t[4].text == "include") {
      why = "repeat needs N DX DY and a drawing command";
      return false;
    }
    if (v[0] < 0 || v[0] > 1000) {
      why = "repeat count must be 0 to 1000";
      return false;
    }
    // Laid out like a line of its own, with the command word at index 0, which is what command
    // expects.
    std::vector<Token> inner(t.begin() + 4, t.end());
    // Which arguments are positions: every point of a line or a polygon, and after the set and
    // frame of a sprite.
    const std::string& op = inner[0].text;
    // Index of the first coordinate: sprite has its set and frame before it, poly its colour, the
    // others only the command word.
    std::size_t at = op == "sprite" ? 3 : op == "poly" ? 2 : 1;
    std::size_t count = op == "line" ? 4 : op == "poly" ? inner.size() - 2 : 2;
    for (int k = 0; k < v[0]; ++k) {
      // Each copy starts from the original tokens, so offsets do not add up. With DX 10 and DY 5,
      // a rect at 0 0 is drawn at 0 0, then 10 5, then 20 10.
      std::vector<Token> moved = inner;
      for (std::size_t a = 0; a < count; ++a) {
        int value = 0;
        // Stops commands without a number in that place, such as text with centre for its X.
        if (at + a >= moved.size() || !integer(moved[at + a], value)) {
          why = inner[0].text + " cannot be repeated";
          return false;
        }
        // Coordinates alternate between X and Y, so even offsets move by DX and odd ones by DY.
        moved[at + a].text = std::to_string(value + k * (a % 2 == 0 ? v[1] : v[2]));
      }
      if (!command(dir, moved, depth, why)) return false;
    }
    return true;
  }

  // The way up: two steel rails 20 pixels apart and a rung every 10 pixels, one for each step
  // the hero climbs, with the lowest rung a step above the floor.
  void ladder(int x, int top, int bottom) {
    std::uint8_t steel = *colourByName("steel0");
    // Rungs are placed from the bottom up, so an uneven remainder falls at the top. For top 100
    // and bottom 150 they start at 142, 132, 122, 112 and 102.
    for (int y = bottom - 8; y >= top; y -= 10) {
      // The three-row block in colour 1 goes first; the two lighter rows then cover its middle and
      // top, which leaves the bottom row dark.
      canvas_.rect(x + 3, y, 14, 3, 1);
      canvas_.rect(x + 3, y + 1, 14, 1, static_cast<std::uint8_t>(steel + 10));
      canvas_.rect(x + 3, y, 14, 1, static_cast<std::uint8_t>(steel + 12));
    }
    // Drawn after the rungs, because each rail overlaps the rungs by one column and has to cover
    // their ends. Its two inner columns are lit and the outer ones keep colour 1.
    for (int rx : {x, x + 16}) {
      canvas_.rect(rx, top, 4, bottom - top, 1);
      canvas_.vramp(rx + 1, top, 1, bottom - top, steel, 13, 10);
      canvas_.vramp(rx + 2, top, 1, bottom - top, steel, 9, 6);
    }
    // A shadow on the wall behind the right rail.
    canvas_.shade(x + 20, top, 2, bottom - top, -3);
  }

  bool sprite(const std::vector<Token>& t, std::string& why) {
    // An empty library means the caller offers no sprites, as for the frames drawn by
    // parseSpriteSource.
    if (t.size() >= 2 && sprites_.empty()) {
      why = "sprite frames cannot be drawn here";
      return false;
    }
    if (t.size() < 5 || t.size() > 6 || (t.size() == 6 && t[5].text != "flip")) {
      why = "sprite takes SET FRAME X Y [flip]";
      return false;
    }
    auto set = sprites_.find(t[1].text);
    if (set == sprites_.end()) {
      why = "no sprite set " + t[1].text;
      return false;
    }
    std::vector<int> v;
    if (!args(t, 2, "iii", v, why)) return false;
    // Frames are numbered from 1 in scripts and from 0 in the vector, hence the subtraction below.
    if (v[0] < 1 || v[0] > static_cast<int>(set->second.size())) {
      why = t[1].text + " has no frame " + t[2].text;
      return false;
    }
    Image f = set->second[static_cast<std::size_t>(v[0] - 1)];
    if (t.size() == 6) {
      // The mirrored frame needs a second image: writing into f would overwrite pixels that are
      // still to be read from the other side.
      Image m = f;
      for (int y = 0; y < f.height; ++y) {
        for (int x = 0; x < f.width; ++x) m.set(x, y, f.at(f.width - 1 - x, y));
      }
      f = m;
    }
    canvas_.stamp(f, v[1], v[2]);
    return true;
  }

  bool image(const std::filesystem::path& dir, const std::vector<Token>& t, std::string& why) {
    std::vector<int> at = {0, 0};
    if (t.size() == 4) {
      // Drops the default position, since args appends to what is there.
      at.clear();
      if (!args(t, 2, "ii", at, why)) return false;
    } else if (t.size() != 2) {
      why = "image takes FILE [X Y]";
      return false;
    }
    auto png = readPng((dir / t[1].text).string());
    if (!png) {
      why = png.error;
      return false;
    }
    // The matcher is given the colours on the picture as it stands at this command, so what
    // earlier lines drew is part of its input.
    ColourMatcher matcher(gamePalette(), coloursUsed({canvas_.image()}));
    auto mapped = mapToPalette(*png.value, t[1].text, matcher, {false, false});
    if (!mapped) {
      why = mapped.error;
      return false;
    }
    for (int y = 0; y < png.value->height; ++y) {
      for (int x = 0; x < png.value->width; ++x) {
        // The fourth of a pixel's four bytes is its alpha. Skipped pixels keep what was drawn
        // below them.
        if (png.value->rgba[(static_cast<std::size_t>(y) * png.value->width + x) * 4 + 3] == 0) {
          continue;
        }
        canvas_.image().set(at[0] + x, at[1] + y, mapped.value->image.at(x, y));
      }
    }
    return true;
  }

  bool text(const std::vector<Token>& t, std::string& why) {
    if (t.size() < 5 || !t[4].quoted) {
      why = "text takes X Y COLOUR \"words\" and options";
      return false;
    }
    int x = 0;
    // Passes the canvas's marker for centring in place of a coordinate.
    if (t[1].text == "centre") {
      x = Canvas::kCentre;
    } else if (!integer(t[1], x)) {
      return bad(t[1], "a number or centre", why);
    }
    std::vector<int> v;
    if (!args(t, 2, "ic", v, why)) return false;
    Canvas::TextStyle style;
    // Each branch steps over the option's name and its arguments: 2 tokens for scale, shadow and
    // outline, 4 for ramp.
    for (std::size_t k = 5; k < t.size();) {
      const std::string& opt = t[k].text;
      std::vector<int> o;
      if (opt == "scale" && args(t, k + 1, "i", o, why)) {
        // A scale outside 1 to 8 is brought into range and not reported.
        style.scale = std::clamp(o[0], 1, 8);
        k += 2;
      } else if ((opt == "shadow" || opt == "outline") && args(t, k + 1, "c", o, why)) {
        (opt == "shadow" ? style.shadow : style.outline) = o[0];
        k += 2;
      } else if (opt == "ramp" && args(t, k + 1, "rii", o, why)) {
        style.rampFirst = o[0];
        style.rampFrom = o[1];
        style.rampTo = o[2];
        k += 4;
      } else {
        // An option that is known but has bad arguments also ends up here, because args failed in
        // its condition. why then holds the better message and is kept.
        if (why.empty()) why = "unknown text option " + opt;
        return false;
      }
    }
    canvas_.text(x, v[0], t[4].text, static_cast<std::uint8_t>(v[1]), style);
    return true;
  }

  Canvas canvas_;
  // Held by reference, so the library must outlive the interpreter; both entry points keep the
  // interpreter local to the call.
  const SpriteLibrary& sprites_;
  std::string error_;
};

}  // namespace

// The folder passed on is empty, so file names in the commands are used as they are written.
std::string drawCommands(Image& image, const std::string& text, const std::string& source,
                         int firstLine, const SpriteLibrary& sprites) {
  Interpreter interpreter(image, sprites);
  if (interpreter.runText(text, source, {}, firstLine, 0)) return {};
  return interpreter.error();
}

Result<Image> runPictureScript(const std::string& path, const SpriteLibrary& sprites) {
  Image image(kScreenWidth, kScreenHeight);
  Interpreter interpreter(image, sprites);
  if (!interpreter.run(path, 0)) return Result<Image>::fail(interpreter.error());
  return {std::move(image), {}};
}

}  // namespace hux::art
