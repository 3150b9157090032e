#include "images/picture.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

namespace hux {

namespace {

constexpr std::size_t kHeaderBytes = 128;
constexpr std::uint8_t kCountByte = 0xC0;

struct PictureHeader {
  std::uint16_t stride;
  std::uint16_t lineCount;
  std::uint8_t planes;
  std::uint16_t bytesPerLine;
};

std::uint16_t word(const std::uint8_t* bytes) {
  return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}

PictureHeader headerFrom(const std::array<std::uint8_t, kHeaderBytes>& bytes) {
  return {word(&bytes[12]), word(&bytes[14]), bytes[65], word(&bytes[66])};
}

// Where the decoded runs go: plane lines at the header's stride from the target's first byte,
// cut at the target's last byte.
class LineWriter {
 public:
  LineWriter(const PictureHeader& header, std::uint8_t* target, std::size_t targetBytes)
      : header_(header), target_(target), targetBytes_(targetBytes) {}

  bool describesPixels() const { return header_.lineCount != 0 && header_.bytesPerLine != 0; }
  bool finished() const { return finished_; }

  // The pixel codes at `codes` (of `available`) up to the first count byte, as far as they lie
  // inside the current line short of its last column: the same pixels one emit() each would
  // give, in one copy. Returns how many were taken; none when the line is at its last column.
  // `codes` must not lie in the target.
  std::size_t literals(const std::uint8_t* codes, std::size_t available) {
    if (finished_) return 0;
    std::size_t room = std::min<std::size_t>(available, header_.bytesPerLine - column_ - 1);
    std::size_t n = 0;
    while (n < room && codes[n] < kCountByte) ++n;
    std::uint64_t at = rowStart_ + column_;
    if (at < targetBytes_) {
      std::memcpy(target_ + at, codes, std::min<std::uint64_t>(n, targetBytes_ - at));
    }
    column_ += static_cast<std::uint32_t>(n);
    return n;
  }

  // `count` times `value` from the current column on, over line ends; stops once the line
  // count is complete.
  void emit(std::uint8_t value, std::uint32_t count) {
    // Most codes are one pixel inside a line: that needs no line end and no run.
    if (count == 1 && !finished_ && column_ + 1 < header_.bytesPerLine) {
      std::uint64_t at = rowStart_ + column_;
      if (at < targetBytes_) target_[at] = value;
      ++column_;
      return;
    }
    while (count > 0 && !finished_) {
      std::uint32_t room = header_.bytesPerLine - column_;
      if (count < room) {
        fill(value, count);
        column_ += count;
        return;
      }
      fill(value, room);
      count -= room;
      endPlaneLine();
    }
  }

 private:
  void fill(std::uint8_t value, std::uint32_t count) {
    std::uint64_t at = rowStart_ + column_;
    if (at >= targetBytes_) return;
    std::uint64_t n = std::min<std::uint64_t>(count, targetBytes_ - at);
    std::fill_n(target_ + at, n, value);
  }

  void endPlaneLine() {
    column_ = 0;
    // With 0 planes the plane count never comes round: the row start stays on the first row, no
    // line is ever complete, and only the file's end stops the decoding.
    if (header_.planes == 0) return;
    if (++plane_ < header_.planes) return;
    plane_ = 0;
    rowStart_ += header_.stride;
    if (++completedLines_ == header_.lineCount) finished_ = true;
  }

  PictureHeader header_;
  std::uint8_t* target_;
  std::uint64_t targetBytes_;
  std::uint64_t rowStart_ = 0;
  std::uint32_t column_ = 0;
  std::uint32_t plane_ = 0;
  std::uint32_t completedLines_ = 0;
  bool finished_ = false;
};

}  // namespace

void Pictures::drawPicture(const PString& name) {
  std::optional<FileHandle> file = runtime_.open(name);
  std::array<std::uint8_t, kHeaderBytes> headerBytes{};
  std::size_t n = file ? runtime_.read(*file, headerBytes.data(), kHeaderBytes) : 0;
  std::uint8_t* buffer = runtime_.reserve(kReadBufferBytes);
  const std::size_t targetBytes = std::size_t{display_.targetWidth} * display_.targetHeight;
  LineWriter writer(headerFrom(headerBytes), display_.targetBuffer, targetBytes);
  runtime_.pc().wroteAt(display_.targetBuffer, targetBytes);
  // Pixels are copied a stretch at a time, which needs the codes to stay as they were read: a
  // target that holds the read buffer (a snapshot can make one) is written a pixel at a time.
  auto place = [](const void* p) { return reinterpret_cast<std::uintptr_t>(p); };
  const bool apart = place(buffer) + kReadBufferBytes <= place(display_.targetBuffer) ||
                     place(display_.targetBuffer) + targetBytes <= place(buffer);

  while (n > 0 && writer.describesPixels() && !writer.finished()) {
    n = runtime_.read(*file, buffer, kReadBufferBytes);
    std::size_t at = 0;
    while (at < n && !writer.finished()) {
      if (apart) {
        at += writer.literals(buffer + at, n - at);
        if (at == n) break;
      }
      std::uint8_t code = buffer[at++];
      if (code < kCountByte) {
        writer.emit(code, 1);
        continue;
      }
      if (at == n) {
        // A read comes back short only at the end of the file: this run has no value byte.
        if (n < kReadBufferBytes) {
          n = 0;
          break;
        }
        // The value byte is in the next block: start that block with this count byte again.
        runtime_.seek(*file, runtime_.filePosition(*file) - 1);
        break;
      }
      writer.emit(buffer[at++], code - kCountByte);
    }
  }

  if (file) runtime_.close(*file);
  runtime_.release(buffer, kReadBufferBytes);
}

void Pictures::readPalette(const PString& name) {
  Palette& palette = display_.masterPalette;
  if (std::optional<FileHandle> file = runtime_.open(name)) {
    std::int32_t size = runtime_.fileSize(*file);
    if (size >= kPaletteTailBytes) {
      runtime_.seek(*file, size - kPaletteTailBytes);
      std::uint8_t marker;
      runtime_.read(*file, &marker, 1);
      runtime_.read(*file, palette.data(), palette.size());
    }
    runtime_.close(*file);
  }
  // Also when nothing was read: the bytes already there are divided again. At start-up they are
  // all 0, so the palette simply stays black.
  for (std::uint8_t& intensity : palette) intensity = static_cast<std::uint8_t>(intensity >> 2);
}

}  // namespace hux
