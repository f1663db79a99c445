#include "machine/dos/listing.h"

#include <algorithm>
#include <ctime>
#include <system_error>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include "runtime/dos.h"

namespace machine::dos {

using runtime::dos::ATTR_DIRECTORY;
using runtime::dos::ATTR_READ_ONLY;

namespace {

constexpr int64_t NS_PER_S = 1'000'000'000;
// The coarsest clock a file system stamps with (FAT's two seconds), and a second more
// for the host clock's coarse reading of it.
constexpr int64_t STAMP_TICK_NS = 3 * NS_PER_S;

int64_t ns_of(const timespec& t) { return int64_t(t.tv_sec) * NS_PER_S + t.tv_nsec; }

uint16_t dos_time(const tm& t) { return uint16_t(t.tm_hour << 11 | t.tm_min << 5 | t.tm_sec / 2); }

uint16_t dos_date(const tm& t) { return uint16_t((t.tm_year + 1900 - 1980) << 9 | (t.tm_mon + 1) << 5 | t.tm_mday); }

// The most threads that look at a folder's entries at once.
constexpr size_t LOOKING_THREADS = 4;
// Below this many names a thread costs more than it saves.
constexpr size_t THREADED_FROM = 512;

// What stat_entry found of one host name.
struct Looked {
  std::optional<EntryFacts> facts;
  bool link = false;
  bool changeable = false;
};

// DOS dates run from 1980 to 2107; a host time outside is held at the nearest end.
void set_times(EntryFacts& facts, const struct stat& st) {
  facts.mtime_ns = ns_of(st.st_mtim);
  time_t seconds = st.st_mtim.tv_sec;
  tm local{};
  localtime_r(&seconds, &local);
  if (local.tm_year < 80) {
    facts.time = 0;
    facts.date = 1 << 5 | 1;
  } else if (local.tm_year > 207) {
    facts.time = uint16_t(23 << 11 | 59 << 5 | 29);
    facts.date = uint16_t(127 << 9 | 12 << 5 | 31);
  } else {
    facts.time = dos_time(local);
    facts.date = dos_date(local);
  }
}

}  // namespace

std::vector<std::string> read_names(int folder, std::atomic<size_t>& count) {
  std::vector<std::string> hosts;
  int listing = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return hosts;
  DIR* dir = fdopendir(listing);
  if (!dir) {
    ::close(listing);
    return hosts;
  }
  while (const dirent* entry = readdir(dir)) {
    hosts.emplace_back(entry->d_name);
    count.store(hosts.size(), std::memory_order_relaxed);
  }
  closedir(dir);
  return hosts;
}

HostId id_of(const struct stat& st) { return {uint64_t(st.st_dev), uint64_t(st.st_ino)}; }

std::optional<EntryFacts> facts_of(const struct stat& st) {
  EntryFacts facts;
  if (S_ISDIR(st.st_mode)) {
    facts.attrib = ATTR_DIRECTORY;
  } else if (S_ISREG(st.st_mode)) {
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) facts.attrib = ATTR_READ_ONLY;
    facts.size = uint32_t(std::min<uint64_t>(uint64_t(st.st_size), UINT32_MAX));
  } else {
    return std::nullopt;
  }
  facts.id = id_of(st);
  set_times(facts, st);
  return facts;
}

FolderStamp stamp_of(const struct stat& st) {
  return {id_of(st), ns_of(st.st_mtim), ns_of(st.st_ctim), int64_t(st.st_size)};
}

bool stamp_settled(const FolderStamp& stamp, int64_t read_ns) {
  return std::max(stamp.mtime_ns, stamp.ctime_ns) + STAMP_TICK_NS < read_ns;
}

const ListedEntry* FolderListing::find(const std::string& dos) const {
  auto at = std::lower_bound(entries.begin(), entries.end(), dos,
                             [](const ListedEntry& a, const std::string& b) { return a.dos < b; });
  return at != entries.end() && at->dos == dos ? &*at : nullptr;
}

void FolderListing::sort() {
  order.clear();
  for (uint32_t i = 0; i < entries.size(); ++i)
    if (entries[i].facts) order.push_back(i);
  std::stable_sort(order.begin(), order.end(),
                   [this](uint32_t a, uint32_t b) { return entries[a].facts->mtime_ns < entries[b].facts->mtime_ns; });
}

std::optional<EntryFacts> stat_entry(int folder, const std::string& name, bool& link, bool& changeable) {
  struct stat st {};
  link = false;
  changeable = false;
  if (fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
  if (S_ISLNK(st.st_mode)) {
    link = changeable = true;
    return std::nullopt;
  }
  changeable = S_ISDIR(st.st_mode) || st.st_nlink > 1;
  return facts_of(st);
}

FolderListing describe_names(int folder, const FolderStamp& stamp, std::vector<std::string> hosts) {
  FolderListing listing;
  listing.stamp = stamp;
  listing.names_read = hosts.size();
  // An fstatat for every entry is most of the host's work: a few threads take it in
  // shares of the host names while this one makes the DOS names.
  std::vector<Looked> looked(hosts.size());
  auto look = [&](size_t from, size_t to) {
    for (size_t i = from; i < to; ++i) looked[i].facts = stat_entry(folder, hosts[i], looked[i].link, looked[i].changeable);
  };
  FolderNames names;
  {
    const size_t threads =
        hosts.size() < THREADED_FROM ? 0 : std::clamp<size_t>(std::thread::hardware_concurrency(), 1, LOOKING_THREADS);
    std::vector<std::jthread> lookers;
    size_t from = 0;
    if (threads > 0) {
      const size_t share = (hosts.size() + threads - 1) / threads;
      for (; from < hosts.size(); from += share) {
        try {
          lookers.emplace_back(look, from, std::min(from + share, hosts.size()));
        } catch (const std::system_error&) {
          break;  // no thread to be had: this one looks at the rest
        }
      }
    }
    names = folder_names(hosts);
    look(from, hosts.size());
  }
  listing.unshown = names.unshown;
  listing.entries.reserve(names.names.size());
  for (HostName& name : names.names) {
    ListedEntry entry;
    entry.fcb = *to_fcb(name.dos, false);
    const Looked& at = looked[name.place];
    entry.facts = at.facts;
    entry.link = at.link;
    entry.changeable = at.changeable;
    entry.dos = std::move(name.dos);
    entry.host = std::move(name.host);
    if (entry.changeable) listing.changeable.push_back(uint32_t(listing.entries.size()));
    listing.entries.push_back(std::move(entry));
  }
  listing.sort();
  return listing;
}

}  // namespace machine::dos
