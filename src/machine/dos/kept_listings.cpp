#include "machine/dos/kept_listings.h"

#include <algorithm>
#include <ctime>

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

KeptListings::Kept KeptListings::get(int folder, const struct stat& st) {
  take_changes();
  FolderStamp stamp = stamp_of(st);
  auto at = entries_.find(stamp.id);
  if (at != entries_.end()) {
    Entry& entry = at->second;
    entry.used = ++uses_;
    if (entry.settled && !entry.changed && entry.kept.listing->stamp == stamp) return entry.kept;
  } else {
    make_room();
    at = entries_.emplace(stamp.id, Entry{}).first;
    at->second.used = ++uses_;
  }
  Entry& entry = at->second;
  // Watching starts before the reading, so that a change made while it reads is heard.
  if (entry.watch < 0) entry.watch = watch_.watch(folder);
  take_changes();
  int64_t read_ns = realtime_ns();
  entry.changed = false;
  entry.kept = {std::make_shared<const FolderListing>(read_listing(folder, stamp)), entry.watch >= 0};
  entry.settled = stamp_settled(stamp, read_ns);
  return entry.kept;
}

void KeptListings::replace(std::shared_ptr<const FolderListing> listing) {
  auto at = entries_.find(listing->stamp.id);
  if (at != entries_.end()) at->second.kept.listing = std::move(listing);
}

}  // namespace machine::dos
