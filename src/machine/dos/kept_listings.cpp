#include "machine/dos/kept_listings.h"

#include "machine/dos/folder_read.h"

#include <algorithm>
#include <ctime>
#include <future>

namespace machine::dos {

namespace {

int64_t realtime_ns() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

}  // namespace

KeptListings::~KeptListings() {
  for (auto& [id, entry] : entries_) watch_.forget(entry.watch);
}

void KeptListings::take_changes() {
  watch_.take_changes([this](int watch, bool ended) {
    for (auto& [id, entry] : entries_) {
      if (watch >= 0 && entry.watch != watch) continue;
      entry.changed = true;
      if (ended) entry.watch = -1;
    }
  });
}

void KeptListings::make_room() {
  while (entries_.size() >= LIMIT) {
    auto oldest = std::min_element(entries_.begin(), entries_.end(),
                                   [](const auto& a, const auto& b) { return a.second.used < b.second.used; });
    watch_.forget(oldest->second.watch);
    entries_.erase(oldest);
  }
}

void KeptListings::tell_work(size_t names) {
  for (size_t left = names; left > 0;) {
    size_t step = std::min(left, DIRECTORY_WORK_ENTRIES);
    work_(step);
    left -= step;
  }
}

KeptListings::Kept KeptListings::get(int folder, const struct stat& st, bool whole) {
  take_changes();
  FolderStamp stamp = stamp_of(st);
  auto at = entries_.find(stamp.id);
  if (at == entries_.end() || !at->second.settled || at->second.changed || at->second.kept.listing->stamp != stamp)
    return read(folder, stamp, whole);
  at->second.used = ++uses_;
  Kept kept = at->second.kept;
  if (whole) tell_work(kept.listing->names_read);
  return kept;
}

// Nothing of entries_ is held across the reading, which may come here again.
KeptListings::Kept KeptListings::read(int folder, const FolderStamp& stamp, bool whole) {
  auto at = entries_.find(stamp.id);
  if (at == entries_.end()) {
    make_room();
    at = entries_.emplace(stamp.id, Entry{}).first;
  }
  // Watching starts before the reading, so that a change made while it reads is heard.
  if (at->second.watch < 0) at->second.watch = watch_.watch(folder);
  int watch = at->second.watch;
  take_changes();
  at->second.changed = false;
  at->second.settled = false;
  int64_t read_ns = realtime_ns();
  ReadProgress progress;
  // The listing read before is let go on the reading thread, so that freeing its
  // entries does not hold DOS up.
  auto describe = [folder, &stamp, &progress, before = std::move(at->second.kept.listing)]() mutable {
    before.reset();
    return read_listing(folder, stamp, progress, looking_threads());
  };
  std::future<FolderListing> described = std::async(whole ? std::launch::async : std::launch::deferred, describe);
  if (whole) {
    // The steps told follow the names as they are read, and are the steps that a use
    // of the kept listing tells: a step for every DIRECTORY_WORK_ENTRIES names, then
    // the rest. The entries are looked at meanwhile, and waited for at the end.
    size_t told = 0;
    ReadState now = progress.now();
    for (; !now.all_read || now.names >= told + DIRECTORY_WORK_ENTRIES; now = progress.now()) {
      if (now.names >= told + DIRECTORY_WORK_ENTRIES) {
        work_(DIRECTORY_WORK_ENTRIES);
        told += DIRECTORY_WORK_ENTRIES;
      } else {
        progress.wait_past(now);
      }
    }
    tell_work(now.names - told);
  }
  Kept kept{std::make_shared<const FolderListing>(described.get()), watch >= 0};
  at = entries_.find(stamp.id);
  if (at == entries_.end()) {
    // Made room for others meanwhile: kept again, unwatched until read again.
    make_room();
    at = entries_.emplace(stamp.id, Entry{}).first;
    at->second.changed = true;
    kept.watched = false;
  }
  Entry& entry = at->second;
  entry.used = ++uses_;
  entry.kept = kept;
  entry.settled = stamp_settled(stamp, read_ns);
  return kept;
}

void KeptListings::replace(std::shared_ptr<const FolderListing> listing) {
  auto at = entries_.find(listing->stamp.id);
  if (at != entries_.end()) at->second.kept.listing = std::move(listing);
}

}  // namespace machine::dos
