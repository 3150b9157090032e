/*
 * Keeps a table of open files addressed by small integer handles, in two vectors that share one
 * index: the files and the names they were opened by. Calls that take a handle go through find(),
 * which yields null for one that isn't open, and each caller turns that into its own failure
 * value. save() lists the occupied slots, and restore() rebuilds both vectors by opening the
 * listed names afresh.
 */
#include "platform/pc/files.h"

namespace hux {

Files::Files(std::shared_ptr<FileSystem> fileSystem) : fs_(std::move(fileSystem)) {}

std::optional<int> Files::open(std::string_view name) {
  if (name.empty() || name.find('\0') != std::string_view::npos) return std::nullopt;
  if (openCount() >= kMaxOpen) return std::nullopt;
  std::unique_ptr<OpenFile> file = fs_->open(name);
  if (!file) return std::nullopt;

  // The lowest vacant slot is taken first: with 5, 6 and 7 open, closing 6 makes the next open
  // return 6.
  std::size_t slot = 0;
  while (slot < open_.size() && open_[slot]) ++slot;
  if (slot == open_.size()) {
    open_.emplace_back();
    names_.emplace_back();
  }
  open_[slot] = std::move(file);
  names_[slot] = std::string(name);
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
  // The slot is emptied, not erased, since erasing would shift later files onto other handles.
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

std::vector<OpenFileState> Files::save() const {
  std::vector<OpenFileState> state;
  for (std::size_t slot = 0; slot < open_.size(); ++slot) {
    if (!open_[slot]) continue;
    state.push_back(
        {kFirstHandle + static_cast<int>(slot), names_[slot], open_[slot]->position().value_or(0)});
  }
  return state;
}

std::optional<std::string> Files::restore(const std::vector<OpenFileState>& state) {
  // Filled aside and moved in only after the last entry succeeds, so an early return drops the new
  // files and leaves the members untouched.
  std::vector<std::unique_ptr<OpenFile>> open;
  std::vector<std::string> names;
  for (const OpenFileState& f : state) {
    if (f.handle < kFirstHandle || f.handle >= kFirstHandle + kMaxOpen) return f.name;
    auto slot = static_cast<std::size_t>(f.handle - kFirstHandle);
    if (slot < open.size() && open[slot]) return f.name;
    std::unique_ptr<OpenFile> file =
        f.name.empty() || f.name.find('\0') != std::string::npos ? nullptr : fs_->open(f.name);
    if (!file || !file->seek(f.position)) return f.name;
    // Handle 8 is slot 3: an empty table grows to 4 entries, with slots 0 to 2 vacant.
    if (slot >= open.size()) {
      open.resize(slot + 1);
      names.resize(slot + 1);
    }
    open[slot] = std::move(file);
    names[slot] = f.name;
  }
  open_ = std::move(open);
  names_ = std::move(names);
  return std::nullopt;
}

}  // namespace hux
