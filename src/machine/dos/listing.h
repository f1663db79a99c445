#pragma once
// One host folder as DOS sees it, read in one pass: every entry's DOS name (its own or
// its alias, names.h) with its host name, and what a DOS directory entry holds for it
// (attributes, size, time and date), taken with one fstatat on the folder's
// descriptor. Nothing here follows a path: each entry is a name inside the folder that
// was opened beneath its drive (beneath.h), and a symbolic link is only marked as one,
// for its drive to follow beneath.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "machine/dos/names.h"

namespace machine::dos {

// Which host file or folder an entry is: what DOS looked at is what it opens.
struct HostId {
  uint64_t device = 0;
  uint64_t inode = 0;
  friend bool operator==(const HostId&, const HostId&) = default;
  friend auto operator<=>(const HostId&, const HostId&) = default;
};

HostId id_of(const struct stat& st);

// What a DOS directory entry says of a host file or folder.
struct EntryFacts {
  uint8_t attrib = 0;
  uint16_t time = 0;  // DOS packed: hour << 11 | minute << 5 | second / 2
  uint16_t date = 0;  // (year - 1980) << 9 | month << 5 | day
  uint32_t size = 0;
  int64_t mtime_ns = 0;  // the host's, for the directory order
  HostId id;
  friend bool operator==(const EntryFacts&, const EntryFacts&) = default;
};

// The facts of what `st` describes; none for what is neither a plain file nor a
// folder (a FIFO or a device would block a read or be endless). Unless `dated`, the
// DOS time and date are left for date_facts.
std::optional<EntryFacts> facts_of(const struct stat& st, bool dated = true);
// The DOS time and date of the facts' modification time, in the host's local time:
// the C library takes that under a lock of its own, which threads that all ask for it
// queue for.
void date_facts(EntryFacts& facts);

// What tells a folder's listing from a later one: any change to its entries moves its
// modification or change time (and often its size), a folder put in its place has
// another inode.
struct FolderStamp {
  HostId id;
  int64_t mtime_ns = 0;
  int64_t ctime_ns = 0;
  int64_t size = 0;
  friend bool operator==(const FolderStamp&, const FolderStamp&) = default;
};

FolderStamp stamp_of(const struct stat& st);

// Whether a listing made at host time `read_ns` (CLOCK_REALTIME) of a folder stamped
// `stamp` can be known to stay the same while the stamp does: a change within the
// same tick of the file system's clock (two seconds on FAT) leaves the times as they
// were, so a folder changed that recently must be read again.
bool stamp_settled(const FolderStamp& stamp, int64_t read_ns);

struct ListedEntry {
  std::string dos;   // "NAME.EXT"
  std::string host;  // its name in the folder
  FcbName fcb;       // the DOS name as searches compare it
  // A symbolic link, whose facts are those of where it leads: only its drive can
  // follow it, beneath the drive's folder.
  bool link = false;
  // Facts that can change while the folder stays as it is: a folder's time moves with
  // what it holds, a file with other links can be written through them, a link's
  // target lies elsewhere. Taken again at each use.
  bool changeable = false;
  std::optional<EntryFacts> facts;  // none: DOS does not see it
};

struct FolderListing {
  FolderStamp stamp;
  std::vector<ListedEntry> entries;  // by DOS name
  // The visible entries in directory order: by the host's modification time, oldest
  // first, then by DOS name.
  std::vector<uint32_t> order;
  std::vector<uint32_t> changeable;  // the entries marked so
  size_t unshown = 0;     // host names DOS cannot show (names.h)
  size_t names_read = 0;  // every name the host's directory gave, "." and ".." too

  // The entry whose DOS name is `dos`, or none.
  const ListedEntry* find(const std::string& dos) const;
  // `order` made again from the entries' facts.
  void sort();
};

// The work of reading a directory, told in steps: `entries` more of them read.
using DirectoryWork = std::function<void(size_t entries)>;
// How many entries one step of directory work is, at most.
constexpr size_t DIRECTORY_WORK_ENTRIES = 256;

// The facts of the entry `name` of the folder open as `folder`, as a listing takes
// them; `link` is set when it is a symbolic link (facts none then).
std::optional<EntryFacts> stat_entry(int folder, const char* name, bool& link, bool& changeable, bool dated = true);

}  // namespace machine::dos
