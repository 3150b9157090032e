/*
 * Edits a settings text in place and puts the result on disk as a whole new file. rememberWindow
 * follows links to the real file, reads it and hands its text to withWindowRemembered, which
 * parses it, turns the three window values into edits at byte offsets of the old text, applies
 * them and parses the result again. writeSettingsFile takes its text as it comes, without parsing
 * it. Both end in replaceFile, which fills a temporary file beside the target and renames it.
 * Failures travel as text, in `why` or as the returned string; empty means there is nothing to
 * report.
 */
#include "platform/sdl/settings_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <toml++/toml.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

#include "platform/sdl/toml_text.h"

namespace hux {

namespace {

namespace fs = std::filesystem;
using toml_text::offsetOf;

// Puts `text` in place of the `length` bytes at offset `at` of the old text; a length of 0
// inserts.
struct Edit {
  std::size_t at, length;
  std::string text;
};

// The edits must not overlap. With a replacement at 5 and an insertion at 20, the insertion goes
// first, so offset 5 has not moved when its turn comes.
std::string applied(std::string_view text, std::vector<Edit> edits) {
  // From the back, so that each edit's offset still means what it meant in the old text.
  std::stable_sort(edits.begin(), edits.end(),
                   [](const Edit& a, const Edit& b) { return a.at > b.at; });
  std::string out(text);
  for (const Edit& e : edits) out.replace(e.at, e.length, e.text);
  return out;
}

// `why` is written on failure alone, so a caller that tests it must pass it in empty.
std::optional<toml::table> parsed(std::string_view text, std::string& why) {
  if (auto fault = toml_text::unsafeForToml(text)) {
    why = "line " + std::to_string(toml_text::lineAt(text, fault->at)) + ": " + fault->what;
    return std::nullopt;
  }
  try {
    return toml::parse(text);
  } catch (const toml::parse_error& e) {
    why = "line " + std::to_string(e.source().begin.line) + ": " +
          toml_text::oneLine(e.description());
    return std::nullopt;
  }
}

// Whether `line` is the header of the window table itself, [window] however it is quoted.
bool isWindowHeader(std::string_view line) {
  auto skip = [&](std::size_t at) { return line.find_first_not_of(" \t", at); };
  std::size_t at = skip(0);
  if (at == std::string_view::npos || line[at] != '[') return false;
  at = skip(at + 1);
  if (at == std::string_view::npos) return false;
  std::size_t length = 6;
  // A quoted name is 8 characters with its quotes. What follows the name decides the rest:
  // [window.size] and [windows] fail because the next character is not ']', and [[window]] fails
  // at its second bracket.
  if (line.compare(at, 8, "\"window\"") == 0 || line.compare(at, 8, "'window'") == 0) {
    length = 8;
  } else if (line.compare(at, 6, "window") != 0) {
    return false;
  }
  at = skip(at + length);
  return at != std::string_view::npos && line[at] == ']';
}

// The whole line around offset `at`, without its '\n'. The search back starts at `at - 1`, so a
// newline standing at `at` itself ends the line instead of starting it.
std::string lineFrom(std::string_view text, std::size_t at) {
  const std::size_t start = text.rfind('\n', at == 0 ? 0 : at - 1);
  const std::size_t begin = at == 0 || start == std::string_view::npos ? 0 : start + 1;
  const std::size_t end = text.find('\n', at);
  return std::string(text.substr(begin, end == std::string_view::npos ? end : end - begin));
}

std::string errorText(int error) {
  return std::strerror(error);
}

// The file a path names, through any symbolic links on the way.
fs::path linkTarget(const fs::path& path, std::string& why) {
  fs::path p = path;
  // The limit ends a ring of links, which would otherwise be followed for ever.
  for (int i = 0; i < 40; ++i) {
    std::error_code ec;
    // A path that does not exist is no link either and is returned as it is, so a link to a
    // missing file leads to the place where that file would be created.
    if (!fs::is_symlink(fs::symlink_status(p, ec))) return p;
    const fs::path to = fs::read_symlink(p, ec);
    if (ec) {
      why = "cannot follow the link " + p.string() + ": " + ec.message();
      return {};
    }
    p = to.is_absolute() ? to : p.parent_path() / to;
  }
  why = "too many symbolic links";
  return {};
}

// Replaces `target` by a whole new file holding `text`: a reader sees the old file or the new,
// never a part, and two games ending together never share a file on the way.
std::string replaceFile(const fs::path& target, std::string_view text) {
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  // The temporary file is in the target's own folder because a rename cannot cross file systems.
  // mkstemp overwrites the six X in `name`, which from then on is the real name.
  std::string name = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkstemp(name.data());
  if (fd < 0) return "cannot create a file in " + folder.string() + ": " + errorText(errno);
  // The error number is handed in because close and unlink may change errno.
  auto fail = [&](const std::string& what, int error) {
    ::close(fd);
    ::unlink(name.c_str());
    return what + ": " + errorText(error);
  };
  mode_t mode = 0;
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0) {
    mode = st.st_mode & 07777;
  } else {
    // The umask can be read only by setting it, so it is put back at once. A mask of 022 gives a
    // new file 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  // mkstemp creates the file with mode 0600, so the mode has to be set explicitly.
  if (::fchmod(fd, mode) != 0) return fail("cannot set the mode of " + name, errno);
  std::size_t done = 0;
  while (done < text.size()) {
    // A write may take fewer bytes than asked; the loop goes on from `done`.
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail("cannot write " + name, errno);
    done += static_cast<std::size_t>(n);
  }
  // The contents must be on the disk before the rename, or a crash could leave the settings' name
  // on an incomplete file.
  if (::fsync(fd) != 0) return fail("cannot write " + name, errno);
  // `fail` is not used from here on, since it would close the descriptor a second time.
  if (::close(fd) != 0) {
    const int error = errno;
    ::unlink(name.c_str());
    return "cannot write " + name + ": " + errorText(error);
  }
  if (::rename(name.c_str(), target.c_str()) != 0) {
    const int error = errno;
    ::unlink(name.c_str());
    return "cannot replace " + target.string() + ": " + errorText(error);
  }
  // The rename itself is on the disk only once the folder is.
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return {};
}

}  // namespace

std::string withWindowRemembered(std::string_view text, int width, int height, bool fullscreen,
                                 std::string& why) {
  why.clear();
  std::optional<toml::table> root = parsed(text, why);
  if (!root) {
    why = "it does not parse (" + why + ")";
    return std::string(text);
  }
  // One CRLF anywhere makes the added lines end in CRLF too.
  const std::string nl = text.find("\r\n") != std::string_view::npos ? "\r\n" : "\n";
  struct Value {
    const char* key;
    std::string literal;
  };
  const Value values[] = {{"width", std::to_string(width)},
                          {"height", std::to_string(height)},
                          {"fullscreen", fullscreen ? "true" : "false"}};
  std::vector<Edit> edits;
  std::vector<const Value*> missing;
  const toml::table* window = nullptr;
  if (const toml::node* n = root->get("window")) {
    window = n->as_table();
    if (!window) {
      why = "window is not a table";
      return std::string(text);
    }
  }
  for (const Value& v : values) {
    const toml::node* n = window ? window->get(v.key) : nullptr;
    if (!n) {
      missing.push_back(&v);
      continue;
    }
    const auto& s = n->source();
    const auto begin = offsetOf(text, s.begin.line, s.begin.column);
    const auto end = offsetOf(text, s.end.line, s.end.column);
    if (!begin || !end || *end < *begin) {
      why = std::string("window.") + v.key + " cannot be found in the text";
      return std::string(text);
    }
    // Just the literal is replaced, whatever its type: in "width = 960  # wide" the three bytes of
    // 960 change, and the spacing and the remark stay.
    edits.push_back({*begin, *end - *begin, v.literal});
  }
  // Goes at the very end, because a header claims the keys below it and would take over existing
  // ones anywhere else. A last line without a newline is ended first, then a blank line follows
  // unless the text is empty.
  auto newTable = [&] {
    std::string block;
    if (!text.empty() && text.back() != '\n') block += nl;
    if (!text.empty()) block += nl;
    block += "[window]" + nl;
    for (const Value* v : missing) block += std::string(v->key) + " = " + v->literal + nl;
    edits.push_back({text.size(), 0, block});
  };
  if (!missing.empty() && !window) {
    newTable();
  } else if (!missing.empty()) {
    const auto& s = window->source();
    const auto begin = offsetOf(text, s.begin.line, s.begin.column);
    const auto end = offsetOf(text, s.end.line, s.end.column);
    if (window->is_inline() && begin && end && *end > 0 && text[*end - 1] == '}') {
      // window = { ... }: the new keys go in before the closing brace, on its line.
      std::size_t at = *end - 1;
      while (at > *begin && (text[at - 1] == ' ' || text[at - 1] == '\t')) --at;
      std::string inside;
      // An empty table takes its first key without a comma. { width = 960 } becomes { width = 960,
      // height = 720 }, as the insertion point has moved back over the space before the brace.
      bool first = window->empty();
      for (const Value* v : missing) {
        inside += (first ? "" : ", ") + std::string(v->key) + " = " + v->literal;
        first = false;
      }
      edits.push_back({at, 0, inside});
    } else if (begin && *begin < text.size() && text[*begin] == '[' &&
               isWindowHeader(lineFrom(text, *begin))) {
      // Under the [window] header's own line.
      std::size_t at = text.find('\n', *begin);
      std::string lines;
      // A header that ends the text without a newline needs one before the first key.
      if (at == std::string_view::npos) {
        at = text.size();
        lines = nl;
      } else {
        ++at;
      }
      for (const Value* v : missing) lines += std::string(v->key) + " = " + v->literal + nl;
      edits.push_back({at, 0, lines});
    } else if (begin && *begin < text.size() && text[*begin] != '[') {
      // Dotted keys (window.width = ...) before any table: more of them, just before the first.
      const std::size_t newline = *begin == 0 ? std::string_view::npos : text.rfind('\n', *begin);
      const std::size_t at = newline == std::string_view::npos ? 0 : newline + 1;
      std::string lines;
      for (const Value* v : missing) {
        lines += "window." + std::string(v->key) + " = " + v->literal + nl;
      }
      edits.push_back({at, 0, lines});
    } else {
      // Only implied by a table inside it ([window.something]): a [window] of its own.
      newTable();
    }
  }
  const std::string out = applied(text, edits);

  // The new text must say exactly what the old said, but for the three values.
  toml::table expected = *root;
  // Without this the next line would dereference null when the old text had no window.
  if (!expected.get("window")) expected.insert("window", toml::table{});
  toml::table& w = *expected.get("window")->as_table();
  w.insert_or_assign("width", static_cast<std::int64_t>(width));
  w.insert_or_assign("height", static_cast<std::int64_t>(height));
  w.insert_or_assign("fullscreen", fullscreen);
  std::string again;
  const std::optional<toml::table> reread = parsed(out, again);
  if (!reread) {
    why = "the new text would not parse (" + again + ")";
    return std::string(text);
  }
  // Compares keys and values, not layout, so an edit that landed in the wrong place is caught here
  // and the old text returned.
  if (*reread != expected) {
    why = "the new text would not read back as the old with the window's values";
    return std::string(text);
  }
  return out;
}

std::string rememberWindow(const std::string& path, int width, int height, bool fullscreen) {
  const std::string notRemembered = path + ": the window's size was not remembered: ";
  std::string why;
  const fs::path target = linkTarget(path, why);
  if (!why.empty()) return notRemembered + why;
  std::error_code ec;
  const fs::file_status status = fs::status(target, ec);
  // A file that is gone is neither created again nor reported.
  if (!fs::exists(status)) return {};
  // Checked before opening, since opening something like a pipe could block.
  if (!fs::is_regular_file(status)) return notRemembered + "it is not a regular file";
  std::ifstream in(target, std::ios::binary);
  std::ostringstream read;
  read << in.rdbuf();
  // Tests `in`, not `read`: copying an empty file sets the fail bit on `read` alone, so an empty
  // file goes on and gets a [window] table.
  if (!in || in.bad()) return notRemembered + "it cannot be read";
  const std::string text = read.str();
  const std::string out = withWindowRemembered(text, width, height, fullscreen, why);
  if (!why.empty()) return notRemembered + why;
  // The values already stand there, so the file is not rewritten.
  if (out == text) return {};
  const std::string error = replaceFile(target, out);
  return error.empty() ? error : notRemembered + error;
}

std::string writeSettingsFile(const std::string& path, std::string_view text) {
  std::string why;
  const fs::path target = linkTarget(path, why);
  if (!why.empty()) return "cannot write " + path + ": " + why;
  std::error_code ec;
  // The error is not looked at here: if the folder is still missing, replaceFile cannot create its
  // temporary file and reports that.
  if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
  const std::string error = replaceFile(target, text);
  return error.empty() ? error : "cannot write " + path + ": " + error;
}

}  // namespace hux
