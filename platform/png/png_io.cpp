/*
 * Writes pictures through libpng's simplified interface and reads them through its full one. The
 * two writers describe the image in a png_image and return an empty string or a reason. readPng()
 * checks the signature, then lets libpng decode, with onError() carrying a failure back to its
 * setjmp. Palette files keep their indices and are also spread out to RGBA, so a caller can use
 * rgba whatever kind of file it was.
 */
#include "platform/png/png_io.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

namespace hux::png {

namespace {

constexpr png_uint_32 kMaxSide = 4096;

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// libpng reports errors by longjmp; this message survives the jump.
struct ErrorSink {
  char message[200] = "";
};

// Must not return, as libpng does not expect to go on after an error. The text is copied into the
// sink first, cut to fit, because msg may not outlive the jump.
void onError(png_structp png, png_const_charp msg) {
  auto* sink = static_cast<ErrorSink*>(png_get_error_ptr(png));
  std::snprintf(sink->message, sizeof sink->message, "%s", msg);
  png_longjmp(png, 1);
}

// Warnings are dropped and the reading goes on.
void onWarning(png_structp, png_const_charp) {}

}  // namespace

std::string writeIndexedPng(const std::string& path, int width, int height,
                            const std::uint8_t* pixels, const Rgb& palette, bool zeroTransparent) {
  png_image out;
  std::memset(&out, 0, sizeof out);
  out.version = PNG_IMAGE_VERSION;
  out.width = static_cast<png_uint_32>(width);
  out.height = static_cast<png_uint_32>(height);
  // The pixels are one byte each, an index into a map of four-byte colours.
  out.format = PNG_FORMAT_RGBA_COLORMAP;
  out.colormap_entries = 256;
  std::vector<std::uint8_t> map(256 * 4);
  for (int i = 0; i < 256; ++i) {
    // Colour i sits at i * 3 in the palette and at i * 4 in the map, where the fourth byte is its
    // alpha: colour 2 goes from byte 6 to byte 8.
    std::memcpy(&map[i * 4], &palette[i * 3], 3);
    map[i * 4 + 3] = (zeroTransparent && i == 0) ? 0 : 255;
  }
  if (width <= 0 || height <= 0) return "an empty image cannot be a PNG";
  // The row stride is counted in bytes, here one for each pixel. The 0 before the pixels asks for
  // no conversion to 8 bits, as they are that already.
  if (!png_image_write_to_file(&out, path.c_str(), 0, pixels, width, map.data())) {
    std::string why = out.message;
    png_image_free(&out);
    return "cannot write " + path + ": " + why;
  }
  return {};
}

std::string writeRgbaPng(const std::string& path, int width, int height,
                         const std::vector<std::uint8_t>& rgba) {
  if (width <= 0 || height <= 0) return "an empty image cannot be a PNG";
  // libpng is given a bare pointer and cannot tell how much lies behind it, so a short buffer has
  // to be caught here. The cast makes the product a size_t, not an int.
  if (rgba.size() != static_cast<std::size_t>(width) * height * 4) {
    return "cannot write " + path + ": the pixels do not fill " + std::to_string(width) + " x " +
           std::to_string(height);
  }
  png_image out;
  std::memset(&out, 0, sizeof out);
  out.version = PNG_IMAGE_VERSION;
  out.width = static_cast<png_uint_32>(width);
  out.height = static_cast<png_uint_32>(height);
  out.format = PNG_FORMAT_RGBA;
  // Four bytes a pixel make the stride; there is no colour map to pass.
  if (!png_image_write_to_file(&out, path.c_str(), 0, rgba.data(), width * 4, nullptr)) {
    std::string why = out.message;
    png_image_free(&out);
    return "cannot write " + path + ": " + why;
  }
  return {};
}

PngRead readPng(const std::string& path) {
  const auto fail = [](std::string why) { return PngRead{std::nullopt, std::move(why)}; };
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) return fail("cannot open " + path);
  png_byte signature[8];
  // A file shorter than eight bytes is turned away here as well, before any libpng structure
  // exists.
  if (std::fread(signature, 1, 8, file.get()) != 8 || png_sig_cmp(signature, 0, 8) != 0) {
    return fail(path + " is not a PNG file");
  }
  ErrorSink sink;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &sink, onError, onWarning);
  if (!png) return fail("out of memory reading " + path);
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return fail("out of memory reading " + path);
  }
  // Everything that lives across the jump is allocated before it and freed after it.
  auto result = std::make_unique<PngPixels>();
  std::vector<png_bytep> rows;
  std::vector<std::uint8_t> raw;
  // Volatile: it is set after the jump point and read after a return from it.
  volatile bool tooLarge = false;
  // Zero the first time through. An error in any libpng call below comes back here with 1, and the
  // structures are freed on this path too.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return fail(path + " is damaged: " + sink.message);
  }
  png_init_io(png, file.get());
  // The signature is already read from the file, so libpng must be told not to look for it again.
  png_set_sig_bytes(png, 8);
  png_set_user_limits(png, kMaxSide, kMaxSide);
  png_read_info(png, info);
  png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
  int colourType = png_get_color_type(png, info);
  int depth = png_get_bit_depth(png, info);
  if (w == 0 || h == 0 || w > kMaxSide || h > kMaxSide) {
    tooLarge = true;
  } else {
    result->width = static_cast<int>(w);
    result->height = static_cast<int>(h);
    result->indexed = colourType == PNG_COLOR_TYPE_PALETTE;
    if (result->indexed) {
      png_colorp plte = nullptr;
      int n = 0;
      png_get_PLTE(png, info, &plte, &n);
      result->paletteSize = n;
      // Entries past the file's own stay black, as PngPixels sets them, so even an index beyond
      // the palette finds a colour below.
      for (int i = 0; i < n && i < 256; ++i) {
        result->palette[i * 3] = plte[i].red;
        result->palette[i * 3 + 1] = plte[i].green;
        result->palette[i * 3 + 2] = plte[i].blue;
      }
      // Opaque unless the file says otherwise. The transparency chunk may be shorter than the
      // palette: with three values, colours from 3 on keep 255.
      std::vector<int> alpha(256, 255);
      png_bytep trans = nullptr;
      int nTrans = 0;
      if (png_get_valid(png, info, PNG_INFO_tRNS)) {
        png_get_tRNS(png, info, &trans, &nTrans, nullptr);
        for (int i = 0; i < nTrans && i < 256; ++i) alpha[i] = trans[i];
      }
      // Indices of 1, 2 or 4 bits come out one to a byte, with their values unchanged, as the row
      // pointers below expect.
      if (depth < 8) png_set_packing(png);
      // Has to follow the choice of transformations and precede the reading, so that libpng works
      // out its rows for the format asked for.
      png_read_update_info(png, info);
      result->indices.resize(static_cast<std::size_t>(w) * h);
      rows.resize(h);
      // Each row points into the one block of indices, so libpng decodes straight into place. The
      // block must not be resized until the image is read.
      for (png_uint_32 y = 0; y < h; ++y) rows[y] = &result->indices[y * w];
      png_read_image(png, rows.data());
      result->rgba.resize(result->indices.size() * 4);
      for (std::size_t i = 0; i < result->indices.size(); ++i) {
        std::uint8_t p = result->indices[i];
        std::memcpy(&result->rgba[i * 4], &result->palette[p * 3], 3);
        result->rgba[i * 4 + 3] = static_cast<std::uint8_t>(alpha[p]);
      }
    } else {
      // These four bring every other kind of file to the same four bytes a pixel: small greys and
      // a transparent colour are expanded, 16-bit samples cut to 8, grey spread over red, green
      // and blue, and an opaque alpha added where there is none.
      png_set_expand(png);
      png_set_strip_16(png);
      png_set_gray_to_rgb(png);
      png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
      png_read_update_info(png, info);
      result->rgba.resize(static_cast<std::size_t>(w) * h * 4);
      rows.resize(h);
      // The 32-bit product has room: the last row of a 4096 x 4096 image starts at 4095 * 4096 * 4
      // = 67,092,480.
      for (png_uint_32 y = 0; y < h; ++y) rows[y] = &result->rgba[y * w * 4];
      png_read_image(png, rows.data());
    }
    // Reads on to the end of the file, so damage behind the pixels can still fail the whole read.
    png_read_end(png, nullptr);
  }
  png_destroy_read_struct(&png, &info, nullptr);
  if (tooLarge) return fail(path + " is larger than 4096 x 4096 or empty");
  return {std::move(*result), {}};
}

}  // namespace hux::png
