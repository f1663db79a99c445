/*
 * Keeps a tree of fixture files whose modification times are fully controlled. Each add function
 * first makes the folders on the way, then the entry, then passes it to stamp(), which picks a
 * time, records it and puts back the times of the folders above. Paths are kept relative to the
 * root, and the map of recorded times is what lets a folder keep its time when something is added
 * inside it.
 */
#include "support/temp_folder.h"

#include <fstream>
#include <stdexcept>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <stdlib.h>

namespace hervo::test {

namespace fs = std::filesystem;

namespace {

void set_file_time(const fs::path& path, int64_t mtime_s) {
  timespec times[2] = {{mtime_s, 0}, {mtime_s, 0}};
  // The link itself, not what it points at.
  if (utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0)
    throw std::system_error(errno, std::generic_category(), "utimensat " + path.string());
}

}  // namespace

TempFolder::TempFolder() {
  std::string pattern = (fs::temp_directory_path() / "hervo-test-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::system_error(errno, std::generic_category(), "mkdtemp");
  root_ = pattern;
}

TempFolder::~TempFolder() {
  std::error_code error;
  // Read-only folders inside would keep their entries from being removed.
  for (auto it = fs::recursive_directory_iterator(root_, error); !error && it != fs::recursive_directory_iterator();
       it.increment(error)) {
    // Setting permissions follows links, so a link to a folder is passed over; otherwise the
    // change would land on its target, perhaps outside this tree.
    if (it->is_directory(error) && !it->is_symlink(error))
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, error);
  }
  fs::remove_all(root_, error);
}

// Goes from the outermost folder inwards, so "SUB/A/B.MDX" stamps SUB, then SUB/A, each through
// add_folder(), before the file itself.
void TempFolder::make_parents(const fs::path& relative) {
  fs::path parent;
  for (const fs::path& part : relative.parent_path()) {
    parent /= part;
    if (!fs::exists(root_ / parent)) add_folder(parent.string());
  }
}

void TempFolder::stamp(const fs::path& relative, std::optional<int64_t> mtime_s) {
  int64_t when = mtime_s.value_or(next_mtime_s_);
  // The next time stays ahead of all stamped so far: with 100 due, an explicit 500 makes the next
  // 501, while an explicit 5 makes it 101.
  next_mtime_s_ = std::max(next_mtime_s_, when) + 1;
  mtimes_[relative] = when;
  set_file_time(root_ / relative, when);
  restore_parent_times(relative);
}

// Making an entry changes its folder's time on the host, so recorded times are set again up to,
// but not including, the root.
void TempFolder::restore_parent_times(const fs::path& relative) {
  for (fs::path parent = relative.parent_path(); !parent.empty(); parent = parent.parent_path()) {
    auto it = mtimes_.find(parent);
    if (it != mtimes_.end()) set_file_time(root_ / parent, it->second);
  }
}

fs::path TempFolder::add_file(std::string_view relative, std::string_view contents, std::optional<int64_t> mtime_s) {
  fs::path rel(relative);
  make_parents(rel);
  fs::path full = root_ / rel;
  {
    std::ofstream out(full, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot write " + full.string());
    out.write(contents.data(), std::streamsize(contents.size()));
  }
  // The stream is closed by now; data flushed after the stamp would change the time again.
  stamp(rel, mtime_s);
  return full;
}

fs::path TempFolder::add_folder(std::string_view relative, std::optional<int64_t> mtime_s) {
  fs::path rel(relative);
  make_parents(rel);
  fs::path full = root_ / rel;
  fs::create_directory(full);
  stamp(rel, mtime_s);
  return full;
}

fs::path TempFolder::add_symlink(std::string_view relative, const fs::path& target) {
  fs::path rel(relative);
  make_parents(rel);
  fs::path full = root_ / rel;
  fs::create_symlink(target, full);
  stamp(rel, std::nullopt);
  return full;
}

void TempFolder::set_mtime(std::string_view relative, int64_t mtime_s) {
  fs::path rel(relative);
  // Recorded as well as set, so a folder keeps this time when entries are added later. The time
  // due next does not move.
  mtimes_[rel] = mtime_s;
  set_file_time(root_ / rel, mtime_s);
}

void TempFolder::make_read_only(std::string_view relative) {
  fs::permissions(root_ / relative, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
}

}  // namespace hervo::test
