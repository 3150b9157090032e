/*
 * The drawing methods write palette indexes into an Image that Canvas only refers to, so each call
 * paints over the results of earlier ones. An index holds its ramp in the high four bits and its
 * shade in the low four, and inRamp builds the shaded colours from them. Gradients get their
 * dither from pixel coordinates, and textures get their variation from hashOf, so neither keeps
 * state between calls. Within a method the order of the calls matters too, since later strokes
 * cover the corners and edges of earlier ones.
 */
#include "tools/artbuild/canvas.h"

#include <algorithm>
#include <cstdlib>

#include "tools/artbuild/font.h"

namespace hux::art {

namespace {

// The clamp keeps a shade from spilling into the next ramp: first 0x20 with shade 18 gives 0x2F,
// and with shade -3 gives 0x20. The low bits of first are dropped, so any colour of a ramp can
// name it.
std::uint8_t inRamp(std::uint8_t first, int shade) {
  return static_cast<std::uint8_t>((first & 0xF0) + std::clamp(shade, 0, 15));
}

}  // namespace

int ditherThreshold(int x, int y) {
  static constexpr int kBayer[4][4] = {
      {0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  // Masking with 3 repeats the table every four pixels and also keeps negative coordinates inside
  // it: -1 reads entry 3.
  return kBayer[y & 3][x & 3];
}

std::uint32_t hashOf(int a, int b, int seed) {
  // The arithmetic is unsigned so that overflow wraps in a defined way. Changing a constant or the
  // order of the steps changes every texture drawn from it.
  std::uint32_t h = 2166136261u;
  for (int v : {a, b, seed}) {
    h ^= static_cast<std::uint32_t>(v);
    h *= 16777619u;
    h ^= h >> 13;
  }
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return h;
}

void Canvas::rect(int x, int y, int w, int h, std::uint8_t c) {
  for (int j = y; j < y + h; ++j) {
    for (int i = x; i < x + w; ++i) image_.set(i, j, c);
  }
}

void Canvas::outline(int x, int y, int w, int h, std::uint8_t c) {
  rect(x, y, w, 1, c);
  rect(x, y + h - 1, w, 1, c);
  rect(x, y, 1, h, c);
  rect(x + w - 1, y, 1, h, c);
}

void Canvas::box(int x, int y, int w, int h, std::uint8_t first, int shade) {
  rect(x, y, w, h, inRamp(first, shade));
  // The bevel lies one pixel inside the border. The right and bottom strips come after the lit
  // ones and so take the corners they share, and the outline goes last in the fixed colour 1.
  rect(x + 1, y + 1, w - 2, 1, inRamp(first, shade + 3));
  rect(x + 1, y + 1, 1, h - 2, inRamp(first, shade + 2));
  rect(x + 1, y + h - 2, w - 2, 1, inRamp(first, shade - 3));
  rect(x + w - 2, y + 1, 1, h - 2, inRamp(first, shade - 2));
  outline(x, y, w, h, 1);
}

void Canvas::vramp(int x, int y, int w, int h, std::uint8_t first, int s0, int s1) {
  for (int j = 0; j < h; ++j) {
    // Sixteenths of a shade, so the dither can step between neighbours.
    int pos = h > 1 ? (s0 * 16 + (s1 - s0) * 16 * j / (h - 1)) : s0 * 16;
    for (int i = 0; i < w; ++i) {
      // The remainder decides how many pixels of the 4 x 4 pattern take the next shade. From shade
      // 4 to 6 over five rows, row 1 has pos 72: shade 4 with remainder 8, so the thresholds 0 to
      // 7, half the pattern, give shade 5.
      int s = pos / 16 + ((pos % 16) > ditherThreshold(x + i, y + j) ? 1 : 0);
      image_.set(x + i, y + j, inRamp(first, s));
    }
  }
}

void Canvas::hramp(int x, int y, int w, int h, std::uint8_t first, int s0, int s1) {
  for (int i = 0; i < w; ++i) {
    // Dividing by w - 1 makes the last column reach s1 exactly. A width of 1 takes s0 and avoids
    // dividing by zero.
    int pos = w > 1 ? (s0 * 16 + (s1 - s0) * 16 * i / (w - 1)) : s0 * 16;
    for (int j = 0; j < h; ++j) {
      int s = pos / 16 + ((pos % 16) > ditherThreshold(x + i, y + j) ? 1 : 0);
      image_.set(x + i, y + j, inRamp(first, s));
    }
  }
}

void Canvas::line(int x0, int y0, int x1, int y1, std::uint8_t c) {
  int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
  int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
  int err = dx + dy;
  for (;;) {
    image_.set(x0, y0, c);
    if (x0 == x1 && y0 == y1) return;
    // Both tests use the same e2, taken before either step, so one pass may move in x and y
    // together. From (0, 0) to (2, 1) this draws (0, 0), (1, 1) and (2, 1).
    int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
}

void Canvas::disc(int cx, int cy, int r, std::uint8_t c) {
  ellipse(cx, cy, r, r, c);
}

void Canvas::ring(int cx, int cy, int r, std::uint8_t c) {
  for (int j = -r; j <= r; ++j) {
    for (int i = -r; i <= r; ++i) {
      int d = i * i + j * j;
      // The inner limit for radius r is the outer limit for r - 1, so rings of successive radii
      // neither overlap nor leave gaps. Radius 3 takes squared distances 7 to 12, and radius 0
      // draws nothing.
      if (d <= r * r + r && d > (r - 1) * (r - 1) + (r - 1)) image_.set(cx + i, cy + j, c);
    }
  }
}

void Canvas::ellipse(int cx, int cy, int rx, int ry, std::uint8_t c) {
  if (rx < 0 || ry < 0) return;
  // A zero radius counts as 1 in the formula, so the shape shrinks to a line or a single pixel
  // instead of vanishing.
  long rx2 = std::max(1L, static_cast<long>(rx) * rx),
       ry2 = std::max(1L, static_cast<long>(ry) * ry);
  for (int j = -ry; j <= ry; ++j) {
    for (int i = -rx; i <= rx; ++i) {
      // Inside when (i/rx)^2 + (j/ry)^2 <= 1, with a little slack so small discs look round.
      if (i * i * ry2 + j * j * rx2 <= rx2 * ry2 + std::max(rx2, ry2) / 2) {
        image_.set(cx + i, cy + j, c);
      }
    }
  }
}

void Canvas::polygon(const std::vector<int>& points, std::uint8_t c) {
  std::size_t n = points.size() / 2;
  if (n < 3) return;
  int top = points[1], bottom = points[1];
  for (std::size_t k = 0; k < n; ++k) {
    top = std::min(top, points[2 * k + 1]);
    bottom = std::max(bottom, points[2 * k + 1]);
  }
  top = std::max(top, 0);
  bottom = std::min(bottom, image_.height - 1);
  for (int y = top; y <= bottom; ++y) {
    std::vector<int> xs;
    // Rows are sampled at their middle, which integer corners never hit, so no corner is counted
    // twice. A level edge never passes the crossing test, and by - ay is therefore not zero in the
    // division.
    double sy = y + 0.5;
    for (std::size_t k = 0; k < n; ++k) {
      double ax = points[2 * k], ay = points[2 * k + 1];
      double bx = points[2 * ((k + 1) % n)], by = points[2 * ((k + 1) % n) + 1];
      if ((ay <= sy && by > sy) || (by <= sy && ay > sy)) {
        xs.push_back(static_cast<int>(ax + (sy - ay) * (bx - ax) / (by - ay) + 0.5));
      }
    }
    std::sort(xs.begin(), xs.end());
    // Each pair of crossings bounds a filled span whose right end is left out. A square from (2,
    // 0) to (6, 4) fills columns 2 to 5 and rows 0 to 3.
    for (std::size_t k = 0; k + 1 < xs.size(); k += 2) rect(xs[k], y, xs[k + 1] - xs[k], 1, c);
  }
}

void Canvas::bricks(int x, int y, int w, int h, int bw, int bh, std::uint8_t first, int shade,
                    int seed) {
  rect(x, y, w, h, inRamp(first, shade - 5));
  if (bw < 3 || bh < 3) return;
  for (int row = 0; row * bh < h; ++row) {
    int by = y + row * bh;
    // Odd rows begin half a brick to the left of x, and left cuts off what sticks out. With x 0
    // and bw 10 the first brick starts at -5 and shows columns 0 to 3, then mortar at 4.
    int offset = (row % 2) * (bw / 2);
    for (int bx = x - offset; bx < x + w; bx += bw) {
      int s = shade + static_cast<int>(hashOf(bx, by, seed) % 3) - 1;
      int left = std::max(bx, x), right = std::min(bx + bw - 1, x + w);
      int bottom = std::min(by + bh - 1, y + h);
      if (right <= left || bottom <= by) continue;
      rect(left, by, right - left, bottom - by, inRamp(first, s));
      rect(left, by, right - left, 1, inRamp(first, s + 2));
      rect(left, bottom - 1, right - left, 1, inRamp(first, s - 2));
      // A few pits in the face so the wall does not look printed.
      for (int k = 0; k < 3; ++k) {
        std::uint32_t hv = hashOf(bx * 7 + k, by, seed + 1);
        // The max calls keep the modulus from being zero on bricks cut short by the rectangle.
        image_.set(left + static_cast<int>(hv % std::max(1, right - left)),
                   by + 1 + static_cast<int>((hv >> 8) % std::max(1, bottom - by - 2)),
                   inRamp(first, s - 2));
      }
    }
  }
}

void Canvas::tiles(int x, int y, int w, int h, int tw, int th, std::uint8_t first, int shade) {
  rect(x, y, w, h, inRamp(first, shade - 4));
  if (tw < 3 || th < 3) return;
  for (int ty = y; ty < y + h; ty += th) {
    for (int tx = x; tx < x + w; tx += tw) {
      // Each tile stops one pixel short of its cell, which leaves the base fill showing as grout.
      int right = std::min(tx + tw - 1, x + w), bottom = std::min(ty + th - 1, y + h);
      rect(tx, ty, right - tx, bottom - ty, inRamp(first, shade));
      rect(tx, ty, right - tx, 1, inRamp(first, shade + 2));
      rect(tx, ty, 1, bottom - ty, inRamp(first, shade + 1));
      rect(tx, bottom - 1, right - tx, 1, inRamp(first, shade - 2));
    }
  }
}

void Canvas::speckle(int x, int y, int w, int h, std::uint8_t c, int perMille, int seed) {
  for (int j = y; j < y + h; ++j) {
    for (int i = x; i < x + w; ++i) {
      // The hash takes the pixel's own position, so overlapping rectangles with the same seed
      // agree on their shared pixels.
      if (static_cast<int>(hashOf(i, j, seed) % 1000) < perMille) image_.set(i, j, c);
    }
  }
}

void Canvas::stars(int x, int y, int w, int h, int count, int seed) {
  if (w <= 0 || h <= 0) return;
  for (int k = 0; k < count; ++k) {
    // One hash supplies all three values from different bits. A top byte of 248 gives brightness 6
    // + 8 = 14, enough for a glow at shade 7.
    std::uint32_t v = hashOf(k, 17, seed);
    int sx = x + static_cast<int>(v % static_cast<std::uint32_t>(w));
    int sy = y + static_cast<int>((v >> 12) % static_cast<std::uint32_t>(h));
    int bright = 6 + static_cast<int>((v >> 24) % 10);
    image_.set(sx, sy, inRamp(0, bright));
    if (bright >= 14) {
      for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
        image_.set(sx + dx, sy + dy, inRamp(0, bright - 7));
      }
    }
  }
}

void Canvas::stamp(const Image& sprite, int x, int y) {
  for (int j = 0; j < sprite.height; ++j) {
    for (int i = 0; i < sprite.width; ++i) {
      if (std::uint8_t p = sprite.at(i, j)) image_.set(x + i, y + j, p);
    }
  }
}

void Canvas::edge(std::uint8_t c, int x, int y, int w, int h) {
  // Neighbours are read from a copy, or each pixel just outlined would count as figure and the
  // outline would spread along the scan.
  Image before = image_;
  for (int j = std::max(y, 0); j < std::min(y + h, image_.height); ++j) {
    for (int i = std::max(x, 0); i < std::min(x + w, image_.width); ++i) {
      if (before.at(i, j) != 0) continue;
      for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
        if (before.contains(i + dx, j + dy) && before.at(i + dx, j + dy) != 0) {
          image_.set(i, j, c);
          break;
        }
      }
    }
  }
}

void Canvas::shade(int x, int y, int w, int h, int delta) {
  for (int j = std::max(y, 0); j < std::min(y + h, image_.height); ++j) {
    for (int i = std::max(x, 0); i < std::min(x + w, image_.width); ++i) {
      std::uint8_t p = image_.at(i, j);
      // Colour 0 is not skipped: a positive delta turns it into a visible grey of the first ramp.
      image_.set(i, j, inRamp(p, (p & 0x0F) + delta));
    }
  }
}

void Canvas::text(int x, int y, std::string_view s, std::uint8_t c, const TextStyle& style) {
  int scale = std::max(1, style.scale);
  if (x == kCentre) x = (image_.width - textWidth(s, scale)) / 2;
  // The glyphs are drawn once into a mask, so an outline and a gradient follow their shape.
  Image mask(image_.width, image_.height);
  drawText(mask, x, y, s, 1, scale);
  int top = y, bottom = y + kGlyphRows * scale - 1;
  auto each = [&](auto&& fn) {
    // The two extra rows above and below are clamped to the image, since fn reads the mask at (i,
    // j) without a check.
    for (int j = std::max(0, top - 2); j <= std::min(image_.height - 1, bottom + 2); ++j) {
      for (int i = 0; i < image_.width; ++i) fn(i, j);
    }
  };
  if (style.shadow >= 0) {
    // A full stop or a colon casts no shadow: a dot and its shadow beside it read as a comma.
    Image shadow = mask, nowhere(1, 1);
    int at = x;
    for (std::size_t k = 0; k < s.size(); ++k) {
      // Drawing into the one-pixel image serves only to learn where the next character starts,
      // which bounds the columns to clear.
      int next = drawText(nowhere, at, y, s.substr(k, 1), 1, scale);
      if (s[k] == '.' || s[k] == ':') {
        for (int j = top; j <= bottom; ++j) {
          for (int i = at; i < next; ++i) shadow.set(i, j, 0);
        }
      }
      at = next;
    }
    int off = scale;
    each([&](int i, int j) {
      if (shadow.at(i, j)) image_.set(i + off, j + off, static_cast<std::uint8_t>(style.shadow));
    });
  }
  if (style.outline >= 0) {
    each([&](int i, int j) {
      if (!mask.at(i, j)) return;
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          // Only pixels outside the mask are written, and the diagonals are included so the
          // outline closes at corners.
          if (!mask.contains(i + dx, j + dy) || !mask.at(i + dx, j + dy)) {
            image_.set(i + dx, j + dy, static_cast<std::uint8_t>(style.outline));
          }
        }
      }
    });
  }
  // The gradient spans the capitals only, so rows below the baseline keep the shade rampTo.
  int capHeight = (kBaselineRow + 1) * scale;
  each([&](int i, int j) {
    if (!mask.at(i, j)) return;
    std::uint8_t colour = c;
    if (style.rampFirst >= 0) {
      int pos = style.rampFrom * 16 + (style.rampTo - style.rampFrom) * 16 *
                                          std::clamp(j - y, 0, capHeight - 1) /
                                          std::max(1, capHeight - 1);
      int sh = pos / 16 + ((pos % 16) > ditherThreshold(i, j) ? 1 : 0);
      colour = inRamp(static_cast<std::uint8_t>(style.rampFirst), sh);
    }
    // The fill comes last so that it covers any shadow that fell on a neighbouring glyph.
    image_.set(i, j, colour);
  });
}

}  // namespace hux::art
