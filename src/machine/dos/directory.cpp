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

// A host name that DOS can see, under its DOS name.
struct HostName {
  std::string dos;
  std::string host;
};

// Every host name of the folder open as `folder` that fits 8.3, sorted by DOS name;
// names that differ only in case sort by host name, and the first visible one of
// them is the one DOS sees.
std::vector<HostName> host_names(int folder) {
  std::vector<HostName> names;
  int listing = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return names;
  DIR* dir = fdopendir(listing);
  if (!dir) {
    ::close(listing);
    return names;
  }
  while (const dirent* entry = readdir(dir))
    if (std::optional<std::string> dos = dos_name_of(entry->d_name)) names.push_back({*dos, entry->d_name});
  closedir(dir);
  std::sort(names.begin(), names.end(),
            [](const HostName& a, const HostName& b) { return a.dos != b.dos ? a.dos < b.dos : a.host < b.host; });
  return names;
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

Fd Drives::open_for_reading(uint8_t drive, const DirEntry& entry) const {
  return open_host(drive, entry.host, O_RDONLY | O_NONBLOCK | O_NOCTTY, entry.id);
}

std::optional<DirEntry> Drives::find_in(uint8_t drive, const HostFolder& folder, const std::string& name,
                                        const std::string& dos_path) const {
  for (const HostName& candidate : host_names(folder.fd.get())) {
    if (candidate.dos != name) continue;
    if (std::optional<DirEntry> entry = describe(drive, joined(folder.host, candidate.host), candidate.dos, dos_path))
      return entry;
  }
  return std::nullopt;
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
  std::string previous;
  for (const HostName& candidate : host_names(at->fd.get())) {
    if (candidate.dos == previous) continue;
    if (std::optional<DirEntry> entry =
            describe(drive, joined(at->host, candidate.host), candidate.dos, prefix + candidate.dos)) {
      previous = candidate.dos;
      entries.push_back(std::move(*entry));
    }
  }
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
