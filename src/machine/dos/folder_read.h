#pragma once
// Reading a host folder's listing anew. The names come a block at a time from the
// host's directory read; each block's names are looked at (their facts taken, what each
// name is to DOS by itself made) as soon as it is in, by a few threads when the folder
// is big enough to be worth them, while the read goes on. Once every name is in, the
// folder's DOS names are chosen among them (names.h) and its entries put in order.

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "machine/dos/listing.h"

namespace machine::dos {

// How far a read has come: the names read so far, and whether that is all of them.
struct ReadState {
  size_t names = 0;
  bool all_read = false;
};

// The reading thread tells each block of names as it comes; another thread may wait
// for the next.
class ReadProgress {
 public:
  void tell(ReadState state);
  ReadState now() const;
  // Waits until the read has come further than `seen`.
  void wait_past(ReadState seen) const;

 private:
  static uint64_t word_of(ReadState state) { return uint64_t(state.names) << 1 | uint64_t(state.all_read); }
  std::atomic<uint64_t> word_{0};  // the names read shifted up, the lowest bit set once all are
};

// How many threads besides the reading one look at a big folder: as many as the host
// has cores for, within a few.
size_t looking_threads();

// The listing of the folder open as `folder` (a descriptor that can be listed),
// stamped `stamp`, looked at on up to `threads` threads besides this one. It touches
// nothing but the folder, so it may run on a thread of its own.
FolderListing read_listing(int folder, const FolderStamp& stamp, ReadProgress& progress, size_t threads);

}  // namespace machine::dos
