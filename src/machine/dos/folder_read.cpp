#include "machine/dos/folder_read.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <span>
#include <string_view>
#include <thread>
#include <vector>

#include <dirent.h>
#include <fcntl.h>

#include "machine/dos/beneath.h"
#include "machine/dos/crew.h"
#include "machine/dos/names.h"

namespace machine::dos {

namespace {

// What one read of the directory fills: as much as the C library's own reads take.
constexpr size_t BLOCK_BYTES = 32 * 1024;
// The fewest bytes the host's directory gives an entry: a block holds no more names.
constexpr size_t ENTRY_BYTES_MIN = 24;
// Below this many names a thread costs more than it saves.
constexpr size_t THREADED_FROM = 512;
// How many names a thread takes at once: few enough that the last block's are shared.
constexpr size_t PIECE_NAMES = 128;
// How many entries a thread puts together at once.
constexpr size_t ASSEMBLY_ENTRIES = 2048;
// The most threads that look at a folder's entries besides the reading one.
constexpr size_t LOOKING_THREADS = 8;

// One host name and what was found of it.
struct Seen {
  std::string_view host;  // its directory entry's name, which ends with a NUL
  OwnName own;
  ListedEntry entry;  // all but its DOS name
};

// One read's worth of the directory: the names point into its bytes.
struct Block {
  std::unique_ptr<char[]> bytes = std::make_unique_for_overwrite<char[]>(BLOCK_BYTES);
  std::vector<Seen> seen;
};

// The DOS times and dates of the entries looked at, made by one thread at a time:
// whichever finds none other at it when its piece is looked at takes every piece
// waiting, so that the threads do not queue for the C library's local time
// (date_facts).
class Dating {
 public:
  void add(std::span<Seen> piece) {
    {
      std::lock_guard lock(waiting_mutex_);
      waiting_.push_back(piece);
    }
    // The thread at it, or finish(), takes this piece when it is left.
    std::unique_lock dating(dating_, std::try_to_lock);
    if (dating) date_waiting();
  }
  // Dates what is left, once every piece is looked at.
  void finish() {
    std::lock_guard dating(dating_);
    date_waiting();
  }

 private:
  void date_waiting() {
    for (;;) {
      std::vector<std::span<Seen>> pieces;
      {
        std::lock_guard lock(waiting_mutex_);
        pieces.swap(waiting_);
      }
      if (pieces.empty()) return;
      for (std::span<Seen> piece : pieces)
        for (Seen& name : piece)
          if (name.entry.facts) date_facts(*name.entry.facts);
    }
  }

  std::mutex waiting_mutex_;
  std::vector<std::span<Seen>> waiting_;
  std::mutex dating_;
};

void look(int folder, std::span<Seen> names, Dating& dating) {
  for (Seen& name : names) {
    ListedEntry& entry = name.entry;
    entry.facts = stat_entry(folder, name.host.data(), entry.link, entry.changeable, false);
    entry.host = name.host;
    name.own = own_name(name.host);
  }
  dating.add(names);
}

// The names of one read, `got` bytes of the host's directory entries. An entry that
// does not lie whole within them, or a name without its NUL, ends them.
void take_names(Block& block, size_t got) {
  constexpr size_t NAME_AT = offsetof(dirent64, d_name);
  block.seen.reserve(got / ENTRY_BYTES_MIN);
  for (size_t at = 0; at + NAME_AT < got;) {
    const auto* entry = reinterpret_cast<const dirent64*>(block.bytes.get() + at);
    if (entry->d_reclen <= NAME_AT || at + entry->d_reclen > got) return;
    size_t room = entry->d_reclen - NAME_AT;
    size_t size = strnlen(entry->d_name, room);
    if (size == room) return;
    block.seen.emplace_back().host = std::string_view(entry->d_name, size);
    at += entry->d_reclen;
  }
}

// Every name of the folder open as `folder`, each block's looked at by `crew` once the
// folder has shown itself big enough, or left for the caller to look at.
std::deque<Block> read_blocks(int folder, ReadProgress& progress, Crew& crew, Dating& dating, size_t threads) {
  std::deque<Block> blocks;
  Fd listing(openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  size_t names = 0;
  size_t handed = 0;  // blocks given to the crew
  while (listing) {
    Block& block = blocks.emplace_back();
    ssize_t got = getdents64(listing.get(), block.bytes.get(), BLOCK_BYTES);
    if (got <= 0) {
      blocks.pop_back();
      break;
    }
    take_names(block, size_t(got));
    names += block.seen.size();
    progress.tell({names, false});
    if (!crew.started() && threads > 0 && names >= THREADED_FROM) crew.start(threads);
    for (; crew.started() && handed < blocks.size(); ++handed) {
      std::span<Seen> seen = blocks[handed].seen;
      for (size_t from = 0; from < seen.size(); from += PIECE_NAMES)
        crew.hand_out([folder, &dating, piece = seen.subspan(from, std::min(PIECE_NAMES, seen.size() - from))] {
          look(folder, piece, dating);
        });
    }
  }
  progress.tell({names, true});
  return blocks;
}

}  // namespace

void ReadProgress::tell(ReadState state) {
  word_.store(word_of(state), std::memory_order_release);
  word_.notify_all();
}

ReadState ReadProgress::now() const {
  uint64_t word = word_.load(std::memory_order_acquire);
  return {size_t(word >> 1), (word & 1) != 0};
}

void ReadProgress::wait_past(ReadState seen) const { word_.wait(word_of(seen), std::memory_order_acquire); }

size_t looking_threads() { return std::clamp<size_t>(std::thread::hardware_concurrency(), 1, LOOKING_THREADS); }

FolderListing read_listing(int folder, const FolderStamp& stamp, ReadProgress& progress, size_t threads) {
  Dating dating;
  Crew crew;
  std::deque<Block> blocks = read_blocks(folder, progress, crew, dating, threads);
  if (!crew.started())
    for (Block& block : blocks) look(folder, block.seen, dating);
  crew.wait();
  dating.finish();

  std::vector<Seen*> seen;
  std::vector<std::string_view> hosts;
  std::vector<const OwnName*> own;
  size_t names = progress.now().names;
  seen.reserve(names);
  hosts.reserve(names);
  own.reserve(names);
  for (Block& block : blocks) {
    for (Seen& name : block.seen) {
      seen.push_back(&name);
      hosts.push_back(name.host);
      own.push_back(&name.own);
    }
  }
  FolderListing listing;
  listing.stamp = stamp;
  listing.names_read = seen.size();
  std::vector<PlacedName> placed = place_names(hosts, own, listing.unshown);

  listing.entries.resize(placed.size());
  auto assemble = [&](size_t from, size_t to) {
    for (size_t i = from; i < to; ++i) {
      ListedEntry& entry = listing.entries[i];
      entry = std::move(seen[placed[i].place]->entry);
      entry.dos = text_of(placed[i].dos);
      entry.fcb = *to_fcb(entry.dos, false);
    }
  };
  if (crew.started()) {
    for (size_t from = 0; from < placed.size(); from += ASSEMBLY_ENTRIES)
      crew.hand_out([&assemble, from, to = std::min(from + ASSEMBLY_ENTRIES, placed.size())] { assemble(from, to); });
    crew.wait();
  } else {
    assemble(0, placed.size());
  }
  for (uint32_t i = 0; i < listing.entries.size(); ++i)
    if (listing.entries[i].changeable) listing.changeable.push_back(i);
  listing.sort();
  return listing;
}

}  // namespace machine::dos
