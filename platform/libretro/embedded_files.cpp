/*
 * Copies the bytes of each table entry, from `begin` up to but not including `end`, into an
 * in-memory file system.
 */
#include "platform/libretro/embedded_files.h"

#include <cstdint>
#include <vector>

namespace hux {

std::shared_ptr<FileSystem> embeddedFileSystem(const EmbeddedFile* files, std::size_t count) {
  auto fs = std::make_shared<MemoryFileSystem>();
  for (std::size_t i = 0; i < count; ++i) {
    fs->put(files[i].name, std::vector<std::uint8_t>(files[i].begin, files[i].end));
  }
  return fs;
}

}  // namespace hux
