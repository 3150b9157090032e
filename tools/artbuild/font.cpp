/*
 * Characters become pixels through one table of 128 glyphs, filled from the built-in shapes on
 * first use and shared by the code here. useFont parses a replacement into a table of its own and
 * puts it in place only after the whole text has passed. textWidth and drawText look up each
 * character the same way and step right by the same amount, so measured and drawn text agree. Load
 * a font before measuring with it, since a later useFont changes the widths.
 */
#include "tools/artbuild/font.h"

#include <algorithm>
#include <array>
#include <sstream>
#include <string>

namespace hux::art {

namespace {

struct GlyphSource {
  char c;
  // Rows from the top, '/' between rows, '#' a pixel; rows left out are empty.
  std::string_view rows;
};

// clang-format off
constexpr GlyphSource kGlyphs[] = {
    {'A', ".###./#...#/#...#/#####/#...#/#...#/#...#"},
    {'B', "####./#...#/#...#/####./#...#/#...#/####."},
    {'C', ".###./#...#/#..../#..../#..../#...#/.###."},
    {'D', "###../#..#./#...#/#...#/#...#/#..#./###.."},
    {'E', "#####/#..../#..../####./#..../#..../#####"},
    {'F', "#####/#..../#..../####./#..../#..../#...."},
    {'G', ".###./#...#/#..../#.###/#...#/#...#/.####"},
    {'H', "#...#/#...#/#...#/#####/#...#/#...#/#...#"},
    {'I', "###/.#./.#./.#./.#./.#./###"},
    {'J', "..###/...#./...#./...#./#..#./#..#./.##.."},
    {'K', "#...#/#..#./#.#../##.../#.#../#..#./#...#"},
    {'L', "#..../#..../#..../#..../#..../#..../#####"},
    {'M', "#...#/##.##/#.#.#/#.#.#/#...#/#...#/#...#"},
    {'N', "#...#/##..#/#.#.#/#..##/#...#/#...#/#...#"},
    {'O', ".###./#...#/#...#/#...#/#...#/#...#/.###."},
    {'P', "####./#...#/#...#/####./#..../#..../#...."},
    {'Q', ".###./#...#/#...#/#...#/#.#.#/#..#./.##.#"},
    {'R', "####./#...#/#...#/####./#.#../#..#./#...#"},
    {'S', ".###./#...#/#..../.###./....#/#...#/.###."},
    {'T', "#####/..#../..#../..#../..#../..#../..#.."},
    {'U', "#...#/#...#/#...#/#...#/#...#/#...#/.###."},
    {'V', "#...#/#...#/#...#/#...#/.#.#./.#.#./..#.."},
    {'W', "#...#/#...#/#...#/#.#.#/#.#.#/##.##/#...#"},
    {'X', "#...#/#...#/.#.#./..#../.#.#./#...#/#...#"},
    {'Y', "#...#/#...#/.#.#./..#../..#../..#../..#.."},
    {'Z', "#####/....#/...#./..#../.#.../#..../#####"},
    {'a', "...../...../.###./....#/.####/#...#/.####"},
    {'b', "#..../#..../####./#...#/#...#/#...#/####."},
    {'c', "..../..../.###/#.../#.../#.../.###"},
    {'d', "....#/....#/.####/#...#/#...#/#...#/.####"},
    {'e', "...../...../.###./#...#/#####/#..../.###."},
    {'f', "..##/.#../###./.#../.#../.#../.#.."},
    {'g', "...../...../.####/#...#/#...#/#...#/.####/....#/.###."},
    {'h', "#..../#..../####./#...#/#...#/#...#/#...#"},
    {'i', ".#./.../##./.#./.#./.#./###"},
    {'j', "..#/.../.##/..#/..#/..#/..#/#.#/.#."},
    {'k', "#.../#.../#..#/#.#./##../#.#./#..#"},
    {'l', "##./.#./.#./.#./.#./.#./###"},
    {'m', "...../...../##.#./#.#.#/#.#.#/#.#.#/#...#"},
    {'n', "...../...../####./#...#/#...#/#...#/#...#"},
    {'o', "...../...../.###./#...#/#...#/#...#/.###."},
    {'p', "...../...../####./#...#/#...#/#...#/####./#..../#...."},
    {'q', "...../...../.####/#...#/#...#/#...#/.####/....#/....#"},
    {'r', "...../...../#.##./##..#/#..../#..../#...."},
    {'s', "...../...../.####/#..../.###./....#/####."},
    {'t', ".#../.#../###./.#../.#../.#.#/..#."},
    {'u', "...../...../#...#/#...#/#...#/#..##/.##.#"},
    {'v', "...../...../#...#/#...#/#...#/.#.#./..#.."},
    {'w', "...../...../#...#/#...#/#.#.#/#.#.#/.#.#."},
    {'x', "...../...../#...#/.#.#./..#../.#.#./#...#"},
    {'y', "...../...../#...#/#...#/#...#/#...#/.####/....#/.###."},
    {'z', "...../...../#####/...#./..#../.#.../#####"},
    {'0', ".###./#...#/#..##/#.#.#/##..#/#...#/.###."},
    {'1', ".#./##./.#./.#./.#./.#./###"},
    {'2', ".###./#...#/....#/...#./..#../.#.../#####"},
    {'3', "####./....#/....#/.###./....#/....#/####."},
    {'4', "...#./..##./.#.#./#..#./#####/...#./...#."},
    {'5', "#####/#..../####./....#/....#/#...#/.###."},
    {'6', ".###./#..../#..../####./#...#/#...#/.###."},
    {'7', "#####/....#/...#./..#../.#.../.#.../.#..."},
    {'8', ".###./#...#/#...#/.###./#...#/#...#/.###."},
    {'9', ".###./#...#/#...#/.####/....#/....#/.###."},
    {'.', "././././././#"},
    {',', "../../../../../.#/.#/#."},
    {'!', "#/#/#/#/#/./#"},
    {'?', ".###./#...#/....#/...#./..#../...../..#.."},
    {':', "././#/./././#"},
    {';', "../../../.#/../../.#/#."},
    {'\'', "#/#"},
    {'"', "#.#/#.#"},
    {'-', "..../..../..../####"},
    {'+', "...../..#../..#../#####/..#../..#.."},
    {'=', "..../..../####/..../####"},
    {'(', ".#/#./#./#./#./#./.#"},
    {')', "#./.#/.#/.#/.#/.#/#."},
    {'/', "....#/...#./...#./..#../.#.../.#.../#...."},
    {'*', "...../#.#.#/.###./#####/.###./#.#.#"},
    {'<', "...#/..#./.#../#.../.#../..#./...#"},
    {'>', "#.../.#../..#./...#/..#./.#../#..."},
    {'_', "...../...../...../...../...../...../...../#####"},
    {'#', ".#.#./#####/.#.#./.#.#./#####/.#.#."},
    {'&', ".##../#..#./#.#../.#.../#.#.#/#..#./.##.#"},
};
// clang-format on

constexpr int kSpaceWidth = 3;

// A shape ready to draw. Width 0 marks a character the font lacks, and rows that were not given
// stay empty strings, which draw nothing.
struct Glyph {
  int width = 0;
  std::array<std::string, kGlyphRows> rows{};
};

using GlyphTable = std::array<Glyph, 128>;

// Returns the font in use by reference, so that useFont can overwrite it in place. Pointers from
// glyphFor lead into this same table, so after a replacement they show the new shapes.
GlyphTable& table() {
  static GlyphTable kTable = [] {
    GlyphTable table{};
    for (const GlyphSource& src : kGlyphs) {
      Glyph& g = table[static_cast<unsigned char>(src.c)];
      std::size_t row = 0, start = 0;
      // Splits the rows at each '/'. For "#/#" the first pass takes characters 0 to 1 and moves
      // start to 2; the second finds no '/', ends at 3 and moves start to 4, past the length 3,
      // which stops the loop.
      while (start <= src.rows.size() && row < kGlyphRows) {
        std::size_t end = src.rows.find('/', start);
        if (end == std::string_view::npos) end = src.rows.size();
        g.rows[row] = std::string(src.rows.substr(start, end - start));
        // The widest row sets the width, so rows of one glyph may differ in length.
        g.width = std::max(g.width, static_cast<int>(g.rows[row].size()));
        ++row;
        start = end + 1;
      }
    }
    return table;
  }();
  return kTable;
}

const Glyph* glyphFor(char c) {
  const GlyphTable& t = table();
  // A plain char may be signed; without this cast a byte above 127 could become a negative index.
  auto u = static_cast<unsigned char>(c);
  // Null covers both bytes outside the table and characters without a shape. Callers treat the two
  // alike, as a gap of a space's width.
  if (u >= t.size() || t[u].width == 0) return nullptr;
  return &t[u];
}

// The step from one glyph's left edge to the next at scale 1: the width plus one empty column. 'A'
// is 5 wide in the built-in font and steps 6; a space steps 3 + 1 = 4.
int advance(char c) {
  const Glyph* g = glyphFor(c);
  return (g ? g->width : kSpaceWidth) + 1;
}

}  // namespace

// Reads line by line with `open` as the state: the glyph that rows now belong to, or null between
// glyphs. `loaded` starts empty, so characters missing from `text` are missing afterwards too,
// even if the built-in font has them.
std::string useFont(const std::string& text) {
  GlyphTable loaded{};
  std::istringstream in(text);
  int number = 0;
  Glyph* open = nullptr;
  int rows = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    // getline leaves the carriage return of a CRLF line, which the row check below would reject.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    auto where = [&] { return "line " + std::to_string(number) + ": "; };
    if (line.rfind("glyph ", 0) == 0) {
      // "glyph " is 6 characters, so exactly one more makes 7. This header is tested before
      // comments and rows, so "glyph #" defines '#'.
      if (line.size() != 7) return where() + "glyph takes one character";
      auto u = static_cast<unsigned char>(line[6]);
      if (u >= loaded.size() || u <= ' ') return where() + "a glyph is a printable character";
      if (loaded[u].width != 0) return where() + "glyph " + line.substr(6) + " is given twice";
      // The table is a fixed array, so this pointer stays valid while later glyphs are filled in.
      open = &loaded[u];
      rows = 0;
      continue;
    }
    // A blank line or a "# " comment ends the open glyph, so an empty row inside a shape has to be
    // written with dots. A lone '#' is a one-pixel row inside a glyph and an empty comment outside
    // one.
    if (line.empty() || line.rfind("# ", 0) == 0 || (line == "#" && !open)) {
      open = nullptr;
      continue;
    }
    if (!open) return where() + "a row outside a glyph, or a comment without \"# \"";
    if (line.find_first_not_of("#.") != std::string::npos) {
      return where() + "a glyph row holds only '#' and '.'";
    }
    // Checked before the store, since row index 9 would lie outside the array.
    if (rows == kGlyphRows) return where() + "a glyph has at most 9 rows";
    open->rows[static_cast<std::size_t>(rows++)] = line;
    open->width = std::max(open->width, static_cast<int>(line.size()));
  }
  // The only write to the shared table. Every error has returned before this point, which is what
  // keeps the old font intact on failure.
  table() = loaded;
  return {};
}

// Adds up the steps and takes off the empty column after the last glyph. In the built-in font "Hi"
// steps 6 + 4 = 10, so it is 9 wide, or 18 at scale 2.
int textWidth(std::string_view text, int scale) {
  int w = 0;
  for (char c : text) w += advance(c);
  // Empty text has no last column to take off and would otherwise come out as -1.
  return text.empty() ? 0 : (w - 1) * scale;
}

// Draws only the '#' pixels, so what lies behind the text shows through the rest. The returned x
// includes the gap after the last glyph, so another piece of text can start right there.
int drawText(Image& image, int x, int y, std::string_view text, std::uint8_t colour, int scale) {
  for (char c : text) {
    if (const Glyph* g = glyphFor(c)) {
      for (int row = 0; row < kGlyphRows; ++row) {
        // Each row is walked by its own length, which may be shorter than the glyph's width or
        // zero.
        for (int col = 0; col < static_cast<int>(g->rows[row].size()); ++col) {
          if (g->rows[row][col] != '#') continue;
          for (int dy = 0; dy < scale; ++dy) {
            for (int dx = 0; dx < scale; ++dx) {
              // At scale 2 the font pixel in column 1, row 2 fills x + 2 to x + 3 and y + 4 to y +
              // 5.
              image.set(x + col * scale + dx, y + row * scale + dy, colour);
            }
          }
        }
      }
    }
    // Also runs for characters without a shape, which leave a gap.
    x += advance(c) * scale;
  }
  return x;
}

}  // namespace hux::art
