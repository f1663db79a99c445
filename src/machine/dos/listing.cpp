#include "machine/dos/listing.h"

#include <algorithm>
#include <ctime>
#include <utility>
#include <vector>

#include <fcntl.h>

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

}  // namespace

// DOS dates run from 1980 to 2107; a host time outside is held at the nearest end.
void date_facts(EntryFacts& facts) {
  // The host's seconds, as they were before the nanoseconds were added (rounded down).
  time_t seconds = time_t(facts.mtime_ns / NS_PER_S - (facts.mtime_ns % NS_PER_S < 0 ? 1 : 0));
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

HostId id_of(const struct stat& st) { return {uint64_t(st.st_dev), uint64_t(st.st_ino)}; }

std::optional<EntryFacts> facts_of(const struct stat& st, bool dated) {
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
  facts.mtime_ns = ns_of(st.st_mtim);
  if (dated) date_facts(facts);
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

// The times are put beside the places and sorted together, a time with the same place
// next by place, so that the sort does not go back to the entries.
void FolderListing::sort() {
  std::vector<std::pair<int64_t, uint32_t>> by_time;
  by_time.reserve(entries.size());
  for (uint32_t i = 0; i < entries.size(); ++i)
    if (entries[i].facts) by_time.emplace_back(entries[i].facts->mtime_ns, i);
  std::sort(by_time.begin(), by_time.end());
  order.resize(by_time.size());
  for (size_t i = 0; i < by_time.size(); ++i) order[i] = by_time[i].second;
}

std::optional<EntryFacts> stat_entry(int folder, const char* name, bool& link, bool& changeable, bool dated) {
  struct stat st {};
  link = false;
  changeable = false;
  if (fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
  if (S_ISLNK(st.st_mode)) {
    link = changeable = true;
    return std::nullopt;
  }
  changeable = S_ISDIR(st.st_mode) || st.st_nlink > 1;
  return facts_of(st, dated);
}

}  // namespace machine::dos
