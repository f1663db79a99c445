// DOS directories on host folders: walking a path name by name, looking an entry up,
// listing a folder in directory order.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <ctime>
#include <system_error>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "machine/dos/drives.h"
#include "machine/dos/names.h"
#include "runtime/dos.h"

namespace machine::dos {

using runtime::dos::ATTR_DIRECTORY;
using runtime::dos::ATTR_READ_ONLY;

namespace {

// The DOS names of the entries of the folder open as `folder`.
FolderNames host_names(int folder) {
  std::vector<std::string> hosts;
  int listing = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return {};
  DIR* dir = fdopendir(listing);
  if (!dir) {
    ::close(listing);
    return {};
  }
  while (const dirent* entry = readdir(dir)) hosts.emplace_back(entry->d_name);
  closedir(dir);
  return folder_names(std::move(hosts));
}

std::string joined(const std::string& folder, const std::string& name) {
  return folder.empty() ? name : folder + "/" + name;
}

HostId id_of(const struct stat& st) { return {uint64_t(st.st_dev), uint64_t(st.st_ino)}; }

// What leaves an entry missing rather than refused: gone, moved, or a link that leads
// out or round in a loop.
bool gone(int error) { return error == ENOENT || error == ENOTDIR || error == EXDEV || error == ELOOP; }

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

std::optional<DirEntry> Drives::describe(uint8_t drive, std::string host, std::string name,
                                         const std::string& dos_path) const {
  Fd fd = open_beneath(drives_[drive].root_fd.get(), host, O_PATH);
  struct stat st {};
  if (!fd || fstat(fd.get(), &st) != 0) return std::nullopt;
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
  entry.host = std::move(host);
  entry.id = id_of(st);
  set_times(entry, st);
  return entry;
}

Fd Drives::open_host(uint8_t drive, const std::string& host, int flags, std::optional<HostId> id) const {
  Fd fd = open_beneath(drives_[drive].root_fd.get(), host, flags);
  if (fd) {
    struct stat st {};
    if (!id || (fstat(fd.get(), &st) == 0 && id_of(st) == *id)) return fd;
    // Something else stands there now.
    fd = Fd();
    errno = ENOENT;
    return fd;
  }
  int error = errno;
  if (gone(error)) {
    errno = ENOENT;
    return fd;
  }
  const std::filesystem::path& root = drives_[drive].root;
  std::filesystem::path path = host.empty() ? root : root / host;
  if (noted_.insert(path).second) {
    std::string reason = std::generic_category().message(error);
    if (!reason.empty()) reason[0] = char(std::tolower(uint8_t(reason[0])));
    note_("cannot read " + path.string() + ": " + reason);
  }
  errno = error;
  return fd;
}

void Drives::tell_crowded(uint8_t drive, const std::string& host, size_t shown, size_t unshown) const {
  if (shown <= LIST_ENTRIES_MAX && unshown == 0) return;
  const std::filesystem::path& root = drives_[drive].root;
  std::filesystem::path path = host.empty() ? root : root / host;
  if (!told_.insert(path).second) return;
  std::string line = path.string() + ":";
  if (shown > LIST_ENTRIES_MAX) {
    line += ' ';
    line += std::to_string(shown);
    line += " entries, more than the ";
    line += std::to_string(LIST_ENTRIES_MAX);
    line += " a file list takes";
  }
  if (shown > LIST_ENTRIES_MAX && unshown > 0) line += ';';
  if (unshown > 0) {
    line += ' ';
    line += std::to_string(unshown);
    line += unshown == 1 ? " name" : " names";
    line += " DOS cannot show";
  }
  note_(line);
}

Fd Drives::open_for_reading(uint8_t drive, const DirEntry& entry) const {
  return open_host(drive, entry.host, O_RDONLY | O_NONBLOCK | O_NOCTTY, entry.id);
}

std::optional<DirEntry> Drives::find_in(uint8_t drive, const HostFolder& folder, const std::string& name,
                                        const std::string& dos_path) const {
  FolderNames names = host_names(folder.fd.get());
  auto at = std::lower_bound(names.names.begin(), names.names.end(), name,
                             [](const HostName& a, const std::string& b) { return a.dos < b; });
  if (at == names.names.end() || at->dos != name) return std::nullopt;
  return describe(drive, joined(folder.host, at->host), at->dos, dos_path);
}

std::optional<HostFolder> Drives::folder(uint8_t drive, std::span<const std::string> parts) const {
  if (!ready(drive)) return std::nullopt;
  HostFolder at{open_host(drive, "", O_RDONLY | O_DIRECTORY, std::nullopt), ""};
  if (!at.fd) return std::nullopt;
  DosPath path{drive, {}};
  for (const std::string& part : parts) {
    path.parts.push_back(part);
    std::optional<DirEntry> entry = find_in(drive, at, part, path.text());
    if (!entry || !(entry->attrib & ATTR_DIRECTORY)) return std::nullopt;
    Fd next = open_host(drive, entry->host, O_RDONLY | O_DIRECTORY, entry->id);
    if (!next) return std::nullopt;
    at = {std::move(next), std::move(entry->host)};
  }
  return at;
}

std::optional<DirEntry> Drives::look_up(const DosPath& path) const {
  if (path.parts.empty()) return std::nullopt;
  std::optional<HostFolder> parent = folder(path.drive, path.folder_parts());
  if (!parent) return std::nullopt;
  return find_in(path.drive, *parent, path.parts.back(), path.text());
}

std::vector<DirEntry> Drives::list(uint8_t drive, std::span<const std::string> parts) const {
  std::vector<DirEntry> entries;
  std::optional<HostFolder> at = folder(drive, parts);
  if (!at) return entries;
  DosPath path{drive, {parts.begin(), parts.end()}};
  std::string prefix = path.text();
  if (!parts.empty()) prefix += "\\";
  FolderNames names = host_names(at->fd.get());
  for (const HostName& candidate : names.names)
    if (std::optional<DirEntry> entry =
            describe(drive, joined(at->host, candidate.host), candidate.dos, prefix + candidate.dos))
      entries.push_back(std::move(*entry));
  tell_crowded(drive, at->host, entries.size(), names.unshown);
  std::stable_sort(entries.begin(), entries.end(),
                   [](const DirEntry& a, const DirEntry& b) { return a.mtime_ns < b.mtime_ns; });
  if (parts.empty()) return entries;

  // "." is the folder itself, ".." its parent, both plain directories.
  std::vector<DirEntry> dots;
  std::optional<HostFolder> parent = folder(drive, parts.first(parts.size() - 1));
  for (auto [name, of] : {std::pair{".", &*at}, std::pair{"..", parent ? &*parent : &*at}}) {
    struct stat st {};
    if (fstat(of->fd.get(), &st) != 0) continue;
    DirEntry dot;
    dot.name = name;
    dot.attrib = ATTR_DIRECTORY;
    dot.host = of->host;
    dot.id = id_of(st);
    set_times(dot, st);
    dots.push_back(std::move(dot));
  }
  entries.insert(entries.begin(), dots.begin(), dots.end());
  return entries;
}

}  // namespace machine::dos
