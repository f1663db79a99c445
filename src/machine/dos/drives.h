#pragma once
// The drives A: to Z: on host folders. A drive is unmapped (an invalid drive), mapped
// without a folder (no disk: not ready), or mapped to a folder that DOS sees through
// 8.3 names (its own, or an alias; names.h). Each drive has its current directory; one drive is current.
//
// A DOS path never leaves its drive's folder: ".." is taken out of the path as text
// (at the root it stays at the root), and every host entry is reached from the
// descriptor of the drive's folder, beneath it (beneath.h): a symbolic link that
// leads outside, an absolute one, or a host entry that is not a plain file or folder
// does not exist for DOS. A drive keeps the folder it was given even when the host
// moves that folder away.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <sys/stat.h>

#include "machine/config.h"
#include "machine/dos/beneath.h"
#include "machine/dos/kept_listings.h"
#include "machine/dos/listing.h"

namespace machine::dos {

constexpr uint8_t DRIVE_COUNT = 26;
// "X:\" and the path with its NUL: what the current directory of a drive may hold.
constexpr size_t MAX_CURRENT_PATH_BYTES = 67;
// The longest path a program may pass, with its NUL.
constexpr size_t MAX_PATH_BYTES = 128;

// An absolute DOS path: the drive and its parts below the root, each in "NAME.EXT" form.
struct DosPath {
  uint8_t drive = 0;
  std::vector<std::string> parts;

  std::string text() const;  // "A:\SUB\FILE.EXT", "A:\"
  std::span<const std::string> folder_parts() const { return {parts.data(), parts.empty() ? 0 : parts.size() - 1}; }
};

// A path a program wrote, made absolute: `error` is 0, ERROR_INVALID_DRIVE (a drive
// letter with no drive behind it) or ERROR_PATH_NOT_FOUND (a name DOS cannot hold).
struct ParsedPath {
  uint16_t error = 0;
  DosPath path;
};

// One entry of a DOS directory, as a look-up finds it.
struct DirEntry {
  std::string name;  // "NAME.EXT"
  EntryFacts facts;
  std::string host;  // the host names from the drive's folder to it: "SUB/song.mdx"
};

// A folder of a drive, open for listing and for opening what it holds.
struct HostFolder {
  Fd fd;
  std::string host;  // as DirEntry::host; "" for the drive's folder
};

// A folder's entries as a search goes through them, in directory order: `dots`
// ("." and "..", not in the root), then the listing's entries by its order.
struct FolderView {
  std::shared_ptr<const FolderListing> listing;
  std::vector<ListedEntry> dots;
  // The attribute bits that the machine's configuration adds, by index in
  // listing->entries.
  std::map<uint32_t, uint8_t> overlaid;
};

class Drives {
 public:
  // The most entries that the file list of a music program on this machine takes.
  static constexpr size_t LIST_ENTRIES_MAX = 1025;

  // Takes one line for the terminal: why a host entry that DOS sees cannot be opened,
  // or that a folder holds more than a program can list.
  using Note = std::function<void(const std::string&)>;

  // Throws ConfigError for a folder that does not exist, a start path or an attribute
  // overlay that names nothing. `work` hears of every directory read (listing.h).
  Drives(const MachineConfig& config, Note note, DirectoryWork work);

  bool mapped(uint8_t drive) const { return drive < DRIVE_COUNT && drives_[drive].mapped; }
  bool ready(uint8_t drive) const { return mapped(drive) && !drives_[drive].root.empty(); }
  uint8_t current() const { return current_; }
  void select(uint8_t drive) { current_ = drive; }
  const std::vector<std::string>& current_directory(uint8_t drive) const { return drives_[drive].cwd; }
  void set_current_directory(uint8_t drive, std::vector<std::string> parts) { drives_[drive].cwd = std::move(parts); }
  std::vector<uint8_t> mapped_drives() const;

  // `text` as a program passes it, made absolute against the drive's current
  // directory; wildcards are allowed in the last part only when `wildcards` is set.
  ParsedPath parse(std::string_view text, bool wildcards) const;

  // The host folder of a DOS folder (every part a folder), or none. The drive must
  // be ready.
  std::optional<HostFolder> folder(uint8_t drive, std::span<const std::string> parts) const;
  // The entry that the last part of `path` names, or none.
  std::optional<DirEntry> look_up(const DosPath& path) const;
  // The plain file `entry` of `drive` open for reading, when it is still the file
  // that was looked up; none, with errno ENOENT when it is not there any more, else
  // with the host's refusal.
  Fd open_for_reading(uint8_t drive, const DirEntry& entry) const;
  // Every entry of a folder in directory order: "." and ".." first (not in the root),
  // then by the host's modification time, oldest first, then by name. None when the
  // folder is not there.
  std::optional<FolderView> list(uint8_t drive, std::span<const std::string> parts) const;

 private:
  struct Drive {
    bool mapped = false;
    std::filesystem::path root;  // canonical, for the terminal; empty: no disk
    Fd root_fd;                  // O_PATH: where every host entry of the drive is reached from
    std::vector<std::string> cwd;
  };

  void map_drives(const MachineConfig& config);
  void set_start(const std::string& start);
  void set_overlay(const std::string& path, const std::string& letters);
  // A folder reached by its DOS path, with its fstat and its parent's (the drive's
  // folder's own for the root).
  struct Reached {
    HostFolder folder;
    struct stat st {};
    struct stat parent_st {};
  };
  std::optional<Reached> reach(uint8_t drive, std::span<const std::string> parts) const;
  // The facts of `entry` of the folder `at` as they are now: a changeable entry's, or
  // every entry's of a folder that is not watched, are taken again.
  std::optional<EntryFacts> facts_now(uint8_t drive, const Reached& at, const ListedEntry& entry, bool watched) const;
  // The listing of the folder `at` with every entry's facts as they are now.
  std::shared_ptr<const FolderListing> listing_now(uint8_t drive, const Reached& at) const;
  // Where the link `name` of the folder `folder` leads, beneath the drive's folder.
  std::optional<EntryFacts> follow(uint8_t drive, const std::string& folder, const std::string& name) const;
  // The host entry `host` of `drive` opened with `flags`, when it is `id` (any entry
  // when none); errno as open_for_reading's. A refusal other than "not there" is told
  // to the terminal, once an entry.
  // `st` gets its fstat.
  Fd open_host(uint8_t drive, const std::string& host, int flags, std::optional<HostId> id, struct stat& st) const;
  // Tells the terminal, once a folder, that the folder `host` of `drive` shows more
  // entries than a program's file list commonly takes, or holds names DOS cannot show.
  void tell_crowded(uint8_t drive, const std::string& host, size_t shown, size_t unshown) const;

  std::array<Drive, DRIVE_COUNT> drives_{};
  uint8_t current_ = 0;
  std::map<std::string, uint8_t> overlay_;  // DosPath::text() -> attribute bits
  Note note_;
  mutable std::set<std::filesystem::path> noted_;
  mutable std::set<std::filesystem::path> told_;  // folders told of by tell_crowded
  mutable KeptListings kept_;
};

}  // namespace machine::dos
