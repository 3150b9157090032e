#include "platform/pc/files.h"

namespace hux {

Files::Files(std::shared_ptr<FileSystem> fileSystem) : fs_(std::move(fileSystem)) {}

std::optional<int> Files::open(std::string_view name) {
  if (name.empty() || name.find('\0') != std::string_view::npos) return std::nullopt;
  if (openCount() >= kMaxOpen) return std::nullopt;
  std::unique_ptr<OpenFile> file = fs_->open(name);
  if (!file) return std::nullopt;

  std::size_t slot = 0;
  while (slot < open_.size() && open_[slot]) ++slot;
  if (slot == open_.size()) open_.emplace_back();
  open_[slot] = std::move(file);
  return kFirstHandle + static_cast<int>(slot);
}

std::size_t Files::read(int handle, void* into, std::size_t count) {
  OpenFile* f = find(handle);
  return f == nullptr ? 0 : f->read(into, count);
}

std::optional<std::uint32_t> Files::size(int handle) const {
  const OpenFile* f = find(handle);
  if (f == nullptr) return std::nullopt;
  return f->size();
}

std::optional<std::uint32_t> Files::position(int handle) const {
  const OpenFile* f = find(handle);
  if (f == nullptr) return std::nullopt;
  return f->position();
}

bool Files::seek(int handle, std::uint32_t position) {
  OpenFile* f = find(handle);
  return f != nullptr && f->seek(position);
}

void Files::close(int handle) {
  if (find(handle) == nullptr) return;
  open_[static_cast<std::size_t>(handle - kFirstHandle)].reset();
}

int Files::openCount() const {
  int n = 0;
  for (const auto& f : open_) n += f ? 1 : 0;
  return n;
}

OpenFile* Files::find(int handle) const {
  if (handle < kFirstHandle) return nullptr;
  auto slot = static_cast<std::size_t>(handle - kFirstHandle);
  if (slot >= open_.size()) return nullptr;
  return open_[slot].get();
}

}  // namespace hux
