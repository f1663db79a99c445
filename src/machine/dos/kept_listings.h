#pragma once
// The listings of the folders DOS went through lately, each read once and kept while
// the folder is as it was: the folder's stamp (its inode, size and its modification and
// change times to the nanosecond) is the same, no change was heard of it (folder_watch.h),
// and it had not changed so lately before it was read that a change within the same
// tick of the file system's clock could leave the stamp as it is. When any of that is
// uncertain the folder is read again: a change is never missed.
//
// A kept listing's entry facts stay true only while the folder is watched; a folder
// that cannot be watched keeps its names and aliases, and its entries are looked at
// again at each use.
//
// A use that reads the whole directory (a search, a look-up in it) is told to the
// directory work as a read of every name it holds, kept or read anew, so that what DOS
// does over it does not hang on what the host had kept; a walk through the folder to
// one below is not. A folder read anew is looked at on a thread of its own while the
// work is told, so that the machine's time goes on along with the host's work.

#include <cstdint>
#include <map>
#include <memory>

#include <sys/stat.h>

#include "machine/dos/folder_watch.h"
#include "machine/dos/listing.h"

namespace machine::dos {

class KeptListings {
 public:
  // The most folders kept; the one used longest ago goes first.
  static constexpr size_t LIMIT = 64;

  struct Kept {
    std::shared_ptr<const FolderListing> listing;
    bool watched = false;  // its entries' facts are still true
  };

  explicit KeptListings(DirectoryWork work) : work_(std::move(work)) {}
  ~KeptListings();
  KeptListings(const KeptListings&) = delete;
  KeptListings& operator=(const KeptListings&) = delete;

  // The listing of the folder open as `folder` (listable), whose fstat is `st`, told
  // to the directory work when `whole`. The work may run the machine meanwhile, and
  // with it DOS again.
  Kept get(int folder, const struct stat& st, bool whole);
  // `listing` in place of the one kept for its folder: the same names with facts
  // taken again.
  void replace(std::shared_ptr<const FolderListing> listing);

 private:
  struct Entry {
    Kept kept;
    int watch = -1;
    bool changed = false;
    bool settled = false;
    uint64_t used = 0;
  };

  void take_changes();
  void make_room();
  Kept read(int folder, const FolderStamp& stamp, bool whole);
  // Tells the directory work of `names` names, a step at a time.
  void tell_work(size_t names);

  DirectoryWork work_;
  FolderWatch watch_;
  std::map<HostId, Entry> entries_;
  uint64_t uses_ = 0;
};

}  // namespace machine::dos
