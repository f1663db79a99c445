// DOS directories on host folders: walking a path name by name, looking an entry up,
// listing a folder in directory order.
#include <algorithm>
#include <ctime>
#include <system_error>

#include <sys/stat.h>

#include "machine/dos/drives.h"
#include "machine/dos/names.h"
#include "runtime/dos.h"

namespace machine::dos {

namespace fs = std::filesystem;
using runtime::dos::ATTR_DIRECTORY;
using runtime::dos::ATTR_READ_ONLY;

namespace {

// A host name that DOS can see, under its DOS name.
struct HostName {
  std::string dos;
  std::string host;
};

// Every host name of `folder` that fits 8.3, sorted by DOS name; names that differ
// only in case sort by host name, and the first visible one of them is the one DOS sees.
std::vector<HostName> host_names(const fs::path& folder) {
  std::vector<HostName> names;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    std::string host = it->path().filename().string();
    if (std::optional<std::string> dos = dos_name_of(host)) names.push_back({*dos, host});
  }
  std::sort(names.begin(), names.end(),
            [](const HostName& a, const HostName& b) { return a.dos != b.dos ? a.dos < b.dos : a.host < b.host; });
  return names;
}

bool inside(const fs::path& path, const fs::path& root) {
  auto [root_end, path_at] = std::mismatch(root.begin(), root.end(), path.begin(), path.end());
  return root_end == root.end();
}

uint16_t dos_time(const tm& t) { return uint16_t(t.tm_hour << 11 | t.tm_min << 5 | t.tm_sec / 2); }

uint16_t dos_date(const tm& t) { return uint16_t((t.tm_year + 1900 - 1980) << 9 | (t.tm_mon + 1) << 5 | t.tm_mday); }

// DOS dates run from 1980 to 2107; a host time outside is held at the nearest end.
void set_times(DirEntry& entry, const struct stat& st) {
  entry.mtime_ns = int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
  time_t seconds = st.st_mtim.tv_sec;
  tm local{};
  localtime_r(&seconds, &local);
  if (local.tm_year < 80) {
    entry.time = 0;
    entry.date = 1 << 5 | 1;
  } else if (local.tm_year > 207) {
    entry.time = uint16_t(23 << 11 | 59 << 5 | 29);
    entry.date = uint16_t(127 << 9 | 12 << 5 | 31);
  } else {
    entry.time = dos_time(local);
    entry.date = dos_date(local);
  }
}

}  // namespace

std::optional<DirEntry> Drives::describe(uint8_t drive, const fs::path& host, std::string name,
                                         const std::string& dos_path) const {
  const fs::path& root = drives_[drive].root;
  std::error_code error;
  fs::path target = fs::canonical(host, error);
  if (error || !inside(target, root)) return std::nullopt;
  struct stat st {};
  if (stat(target.c_str(), &st) != 0) return std::nullopt;
  DirEntry entry;
  if (S_ISDIR(st.st_mode)) {
    entry.attrib = ATTR_DIRECTORY;
  } else if (S_ISREG(st.st_mode)) {
    // A FIFO or a device would block a read or be endless: only plain files exist.
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) entry.attrib = ATTR_READ_ONLY;
    entry.size = uint32_t(std::min<uint64_t>(uint64_t(st.st_size), UINT32_MAX));
  } else {
    return std::nullopt;
  }
  auto overlay = overlay_.find(dos_path);
  if (overlay != overlay_.end()) entry.attrib |= overlay->second;
  entry.name = std::move(name);
  entry.host = std::move(target);
  set_times(entry, st);
  return entry;
}

std::optional<DirEntry> Drives::find_in(uint8_t drive, const fs::path& folder, const std::string& name,
                                        const std::string& dos_path) const {
  for (const HostName& candidate : host_names(folder)) {
    if (candidate.dos != name) continue;
    if (std::optional<DirEntry> entry = describe(drive, folder / candidate.host, candidate.dos, dos_path)) return entry;
  }
  return std::nullopt;
}

std::optional<fs::path> Drives::folder(uint8_t drive, std::span<const std::string> parts) const {
  if (!ready(drive)) return std::nullopt;
  std::error_code error;
  if (!fs::is_directory(drives_[drive].root, error)) return std::nullopt;
  DosPath path{drive, {}};
  fs::path host = drives_[drive].root;
  for (const std::string& part : parts) {
    path.parts.push_back(part);
    std::optional<DirEntry> entry = find_in(drive, host, part, path.text());
    if (!entry || !(entry->attrib & ATTR_DIRECTORY)) return std::nullopt;
    host = entry->host;
  }
  return host;
}

std::optional<DirEntry> Drives::look_up(const DosPath& path) const {
  if (path.parts.empty()) return std::nullopt;
  std::optional<fs::path> parent = folder(path.drive, path.folder_parts());
  if (!parent) return std::nullopt;
  return find_in(path.drive, *parent, path.parts.back(), path.text());
}

std::vector<DirEntry> Drives::list(uint8_t drive, std::span<const std::string> parts) const {
  std::vector<DirEntry> entries;
  std::optional<fs::path> host = folder(drive, parts);
  if (!host) return entries;
  DosPath path{drive, {parts.begin(), parts.end()}};
  std::string prefix = path.text();
  if (!parts.empty()) prefix += "\\";
  std::string previous;
  for (const HostName& candidate : host_names(*host)) {
    if (candidate.dos == previous) continue;
    if (std::optional<DirEntry> entry = describe(drive, *host / candidate.host, candidate.dos, prefix + candidate.dos)) {
      previous = candidate.dos;
      entries.push_back(std::move(*entry));
    }
  }
  std::stable_sort(entries.begin(), entries.end(),
                   [](const DirEntry& a, const DirEntry& b) { return a.mtime_ns < b.mtime_ns; });
  if (parts.empty()) return entries;

  // "." is the folder itself, ".." its parent, both plain directories.
  std::vector<DirEntry> dots;
  std::optional<fs::path> parent = folder(drive, parts.first(parts.size() - 1));
  for (auto [name, folder_path] : {std::pair{".", *host}, std::pair{"..", parent.value_or(*host)}}) {
    struct stat st {};
    if (stat(folder_path.c_str(), &st) != 0) continue;
    DirEntry dot;
    dot.name = name;
    dot.attrib = ATTR_DIRECTORY;
    dot.host = folder_path;
    set_times(dot, st);
    dots.push_back(std::move(dot));
  }
  entries.insert(entries.begin(), dots.begin(), dots.end());
  return entries;
}

}  // namespace machine::dos
