#pragma once
// Files built into a core: its program defines the table (from the data folder of its build),
// and the PC reads them as the files of its current directory.

#include <cstddef>
#include <memory>

#include "platform/pc/file_system.h"

namespace hux {

struct EmbeddedFile {
  const char* name;
  const unsigned char* begin;
  const unsigned char* end;
};

// The table the core's program defines.
extern const EmbeddedFile kEmbeddedFiles[];
extern const std::size_t kEmbeddedFileCount;

// The `count` files of `files` as a file system of their own, copied once.
std::shared_ptr<FileSystem> embeddedFileSystem(const EmbeddedFile* files, std::size_t count);

}  // namespace hux
