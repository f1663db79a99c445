// DOS directories on host folders: walking a path name by name, looking an entry up,
// listing a folder in directory order.
#include <cctype>
#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "machine/dos/drives.h"
#include "machine/dos/names.h"
#include "runtime/dos.h"

namespace machine::dos {

using runtime::dos::ATTR_DIRECTORY;

namespace {

// An empty folder is the drive's root. The result must stay relative, as open_beneath resolves it
// from the root's descriptor: "" and "A" give "A", not "/A".
std::string joined(const std::string& folder, const std::string& name) {
  return folder.empty() ? name : folder + "/" + name;
}

// What leaves an entry missing rather than refused: gone, moved, or a link that leads
// out or round in a loop.
bool gone(int error) { return error == ENOENT || error == ENOTDIR || error == EXDEV || error == ELOOP; }

// For "." and ".." only: the name must have an FCB form, as the result of to_fcb is used directly.
ListedEntry dot_entry(const char* name, const struct stat& st) {
  ListedEntry dot;
  dot.dos = name;
  dot.fcb = *to_fcb(name, false);
  dot.facts = facts_of(st);
  return dot;
}

}  // namespace

// Facts of what a link leads to. It is resolved from the drive's root rather than from its own
// folder, so a link that climbs with ".." but stays on the drive still works; one that leads out
// gives none.
std::optional<EntryFacts> Drives::follow(uint8_t drive, const std::string& folder, const std::string& name) const {
  Fd fd = open_beneath(drives_[drive].root_fd.get(), joined(folder, name), O_PATH);
  struct stat st {};
  if (!fd || fstat(fd.get(), &st) != 0) return std::nullopt;
  return facts_of(st);
}

// Opens an entry and fills `st` from the descriptor itself, so the identity compared with `id` is
// that of the file the caller gets, even when the name is swapped meanwhile. On failure the Fd is
// empty and errno is ENOENT for an entry gone or replaced, else the host's own error.
Fd Drives::open_host(uint8_t drive, const std::string& host, int flags, std::optional<HostId> id,
                     struct stat& st) const {
  Fd fd = open_beneath(drives_[drive].root_fd.get(), host, flags);
  if (fd) {
    if (fstat(fd.get(), &st) == 0 && (!id || id_of(st) == *id)) return fd;
    // Something else stands there now.
    fd = Fd();
    // Set after the descriptor is closed, since close may change errno.
    errno = ENOENT;
    return fd;
  }
  // Kept aside because the calls below may change errno; it is put back at the end.
  int error = errno;
  if (gone(error)) {
    errno = ENOENT;
    return fd;
  }
  const std::filesystem::path& root = drives_[drive].root;
  std::filesystem::path path = host.empty() ? root : root / host;
  // Each path is reported once, however often a program tries it again.
  if (noted_.insert(path).second) {
    std::string reason = std::generic_category().message(error);
    if (!reason.empty()) reason[0] = char(std::tolower(uint8_t(reason[0])));
    note_("cannot read " + path.string() + ": " + reason);
  }
  errno = error;
  return fd;
}

// One name that cannot be shown in an otherwise small folder gives "PATH: 1 name DOS cannot show".
void Drives::tell_crowded(uint8_t drive, const std::string& host, size_t shown, size_t unshown) const {
  if (shown <= LIST_ENTRIES_MAX && unshown == 0) return;
  const std::filesystem::path& root = drives_[drive].root;
  std::filesystem::path path = host.empty() ? root : root / host;
  // Marked as told only past the check above, so a folder that gets crowded later is still
  // reported.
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
  struct stat st {};
  // O_NONBLOCK keeps the open of a FIFO from waiting for a writer, and O_NOCTTY keeps a terminal
  // from becoming the controlling one.
  return open_host(drive, entry.host, O_RDONLY | O_NONBLOCK | O_NOCTTY, entry.facts.id, st);
}

// A known link is always followed anew. Any other entry is taken from the listing when the folder
// is watched and the entry is not marked changeable, else it is asked of the host again.
std::optional<EntryFacts> Drives::facts_now(uint8_t drive, const Reached& at, const ListedEntry& entry,
                                            bool watched) const {
  if (entry.link) return follow(drive, at.folder.host, entry.host);
  if (watched && !entry.changeable) return entry.facts;
  bool link = false;
  bool changeable = false;
  std::optional<EntryFacts> facts = stat_entry(at.folder.fd.get(), entry.host.c_str(), link, changeable);
  // Made a link since the folder was read: then the folder has changed, and the next
  // look reads it again; until then it is followed as one.
  return link ? follow(drive, at.folder.host, entry.host) : facts;
}

// The kept listing is shared, so it is never written to: the first entry whose facts differ makes
// a copy, and later differences go into that same copy. With no difference the kept listing itself
// is returned.
std::shared_ptr<const FolderListing> Drives::listing_now(uint8_t drive, const Reached& at) const {
  KeptListings::Kept kept = kept_.get(at.folder.fd.get(), at.st, true);
  std::shared_ptr<FolderListing> changed;
  auto look_again = [&](uint32_t i) {
    const ListedEntry& entry = kept.listing->entries[i];
    std::optional<EntryFacts> facts = facts_now(drive, at, entry, kept.watched);
    if (facts == entry.facts) return;
    if (!changed) changed = std::make_shared<FolderListing>(*kept.listing);
    changed->entries[i].facts = facts;
  };
  if (kept.watched) {
    for (uint32_t i : kept.listing->changeable) look_again(i);
  } else {
    for (uint32_t i = 0; i < kept.listing->entries.size(); ++i) look_again(i);
  }
  if (!changed) return kept.listing;
  // Sorted once, after the last entry is refreshed and before the copy is shared through kept_.
  changed->sort();
  kept_.replace(changed);
  return changed;
}

// Walks down from the root, finding each name in the listing of the folder before it. None when a
// name is missing, is no folder, or cannot be opened.
std::optional<Drives::Reached> Drives::reach(uint8_t drive, std::span<const std::string> parts) const {
  if (!ready(drive)) return std::nullopt;
  Reached at;
  at.folder.fd = open_host(drive, "", O_RDONLY | O_DIRECTORY, std::nullopt, at.st);
  if (!at.folder.fd) return std::nullopt;
  // The root counts as its own parent until the first step down.
  at.parent_st = at.st;
  for (const std::string& part : parts) {
    KeptListings::Kept kept = kept_.get(at.folder.fd.get(), at.st, false);
    const ListedEntry* entry = kept.listing->find(part);
    if (!entry) return std::nullopt;
    // A folder's identity cannot change while its parent stays as it was; a link's can.
    std::optional<EntryFacts> facts = entry->link ? follow(drive, at.folder.host, entry->host) : entry->facts;
    if (!facts || !(facts->attrib & ATTR_DIRECTORY)) return std::nullopt;
    std::string host = joined(at.folder.host, entry->host);
    struct stat st {};
    // Passing the identity makes a folder swapped since it was looked up count as missing.
    Fd next = open_host(drive, host, O_RDONLY | O_DIRECTORY, facts->id, st);
    if (!next) return std::nullopt;
    // Before at.st is overwritten: after A\B, parent_st is A's and st is B's.
    at.parent_st = at.st;
    at.st = st;
    at.folder = {std::move(next), std::move(host)};
  }
  return at;
}

std::optional<HostFolder> Drives::folder(uint8_t drive, std::span<const std::string> parts) const {
  std::optional<Reached> at = reach(drive, parts);
  if (!at) return std::nullopt;
  return std::move(at->folder);
}

std::optional<DirEntry> Drives::look_up(const DosPath& path) const {
  // The root has no entry in any folder, so it is not found here.
  if (path.parts.empty()) return std::nullopt;
  std::optional<Reached> at = reach(path.drive, path.folder_parts());
  if (!at) return std::nullopt;
  KeptListings::Kept kept = kept_.get(at->folder.fd.get(), at->st, true);
  const ListedEntry* entry = kept.listing->find(path.parts.back());
  if (!entry) return std::nullopt;
  std::optional<EntryFacts> facts = facts_now(path.drive, *at, *entry, kept.watched);
  if (!facts) return std::nullopt;
  auto overlay = overlay_.find(path.text());
  // Bits are only added, and to this copy of the facts; the kept listing stays as it was.
  if (overlay != overlay_.end()) facts->attrib |= overlay->second;
  return DirEntry{entry->dos, *facts, joined(at->folder.host, entry->host)};
}

std::optional<FolderView> Drives::list(uint8_t drive, std::span<const std::string> parts) const {
  std::optional<Reached> at = reach(drive, parts);
  if (!at) return std::nullopt;
  FolderView view;
  view.listing = listing_now(drive, *at);
  tell_crowded(drive, at->folder.host, view.listing->order.size(), view.listing->unshown);
  std::string prefix = DosPath{drive, {parts.begin(), parts.end()}}.text();
  if (!parts.empty()) {
    prefix += "\\";
    // "." is the folder itself, ".." its parent, both plain directories.
    view.dots.push_back(dot_entry(".", at->st));
    view.dots.push_back(dot_entry("..", at->parent_st));
  }
  for (const auto& [path, bits] : overlay_) {
    // Only direct children count: below SONGS, "SONGS\A.MDX" is taken and "SONGS\OLD\A.MDX" is
    // passed over.
    if (!path.starts_with(prefix) || path.find('\\', prefix.size()) != std::string::npos) continue;
    // A name no longer in the listing is left out. The bits are kept beside the shared listing, by
    // entry index, not written into it.
    if (const ListedEntry* entry = view.listing->find(path.substr(prefix.size())))
      view.overlaid[uint32_t(entry - view.listing->entries.data())] = bits;
  }
  return view;
}

}  // namespace machine::dos
