#pragma once
// DOS file names: the 11-byte blank-padded form that directory entries keep and that
// searches compare ("SONG    MDX"), the "NAME.EXT" form programs see, and the name DOS
// sees each host name by.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "machine/dos/name_table.h"

namespace machine::dos {

using FcbName = std::array<char, 11>;

// A name as a program writes it ("song.mdx", "*.MDX", "LONGNAME.TEXT") in FCB form,
// upper-cased and cut to 8.3 as DOS cuts it; '*' fills the rest of its field with '?'.
// None when it is empty, has more than one dot, or holds a character no DOS name may
// hold (or a wildcard where `wildcards` is false). "." and ".." are names too.
std::optional<FcbName> to_fcb(std::string_view name, bool wildcards);
std::string from_fcb(const FcbName& name);  // "NAME.EXT", "NAME", "."
// Field by field as DOS compares: '?' in the pattern stands for any byte, blanks too.
bool matches(const FcbName& pattern, const FcbName& name);

// The DOS name of a host file: its name in Shift-JIS, upper-cased, when it already fits
// 8.3 with characters DOS allows, else none (DOS sees it by an alias).
std::optional<std::string> dos_name_of(std::string_view host_name);

// A host entry under the name DOS sees it by.
struct HostName {
  std::string dos;
  std::string host;
  size_t place = 0;  // where the host name stands among those the folder gave
};

// The names DOS sees for the entries of one host folder.
struct FolderNames {
  std::vector<HostName> names;  // sorted by DOS name, each DOS name once
  size_t unshown = 0;           // names that cannot be given one (not UTF-8, nothing left)
};

// What a host name is to DOS by itself, before the folder's other names are known.
struct OwnName {
  bool hidden = false;          // empty, or begins with a dot
  std::optional<NameKey> fits;  // its DOS name when it fits 8.3 (dos_name_of)
  // For a name that does not fit, what its alias is made of: the first characters of
  // the name before its last dot that DOS allows, upper-cased, as many as the longest
  // base an alias has, in the first word; the first three after it with their dot in
  // the second. None when nothing of it can be shown.
  std::optional<NameKey> alias;
};

OwnName own_name(std::string_view host);

// A DOS name and where its host name stands among those the folder gave.
struct PlacedName {
  NameKey dos;
  uint32_t place = 0;
};

// The DOS names of a folder's entries, as folder_names gives them, from its host names
// and what each is by itself (*own[i] is own_name(hosts[i])): sorted by DOS name. Counts
// the names that cannot be given one in `unshown`.
std::vector<PlacedName> place_names(std::span<const std::string_view> hosts, std::span<const OwnName* const> own,
                                    size_t& unshown);

// The DOS names of every entry of a host folder, whatever order `hosts` is in. A host
// name that fits 8.3 keeps it (of names that differ only in case, the first in byte
// order: the upper-case one); every other gets an alias "BASE~N.EXT": BASE the first
// characters of the name before its last dot that DOS allows, upper-cased (6 of them
// for N 1-9, 5 for 10-99, ...), EXT the first 3 after it, N the lowest that is free.
// Aliases go out in the host names' byte order, after the names that fit, so that the
// same folder gives the same aliases. Names that begin with a dot are hidden.
FolderNames folder_names(const std::vector<std::string>& hosts);

// A text of the machine's configuration (a start path, an attribute path, an
// environment string), written in UTF-8, as DOS holds it: Shift-JIS. Throws ConfigError
// naming `what` for a character that has no Shift-JIS code.
std::string config_text(const std::string& utf8, const std::string& what);

}  // namespace machine::dos
