#pragma once
// The game's data files, built into the core: the same files the desktop game reads from its
// data folder, drawn by the art builder of the same build.

#include <cstddef>

namespace hux::retro {

struct EmbeddedFile {
  const char* name;
  const unsigned char* begin;
  const unsigned char* end;
};

extern const EmbeddedFile kEmbeddedFiles[];
extern const std::size_t kEmbeddedFileCount;

}  // namespace hux::retro
