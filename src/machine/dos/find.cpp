// 4Eh find first, 4Fh find next.
#include "machine/dos/find.h"

#include <algorithm>

#include "machine/dos/dos.h"
#include "machine/dos/guest_memory.h"
#include "machine/dos/names.h"
#include "runtime/dos.h"

namespace machine::dos {

using namespace runtime::dos;

namespace {

// The attribute bits that can keep an entry out of a search; any other bit is masked away before
// the test.
constexpr uint8_t SEARCHED_BITS = ATTR_HIDDEN | ATTR_SYSTEM | ATTR_DIRECTORY;

uint32_t read32(Memory& memory, FarPtr at) { return read16(memory, at) | uint32_t{read16(memory, at + 2)} << 16; }

void write32(Memory& memory, FarPtr at, uint32_t value) {
  write16(memory, at, uint16_t(value));
  write16(memory, at + 2, uint16_t(value >> 16));
}

}  // namespace

// A hidden directory, 12h, searched for with 10h leaves 02h and is passed over; searched for with
// 12h it leaves 0 and matches.
bool attributes_match(uint8_t attrib, uint8_t search_attrib) { return (attrib & SEARCHED_BITS & ~search_attrib) == 0; }

Searches::Id Searches::begin(Search search) {
  if (searches_.size() >= LIMIT) {
    // Tags are handed out in rising order, so the smallest belongs to the search begun longest
    // ago.
    auto oldest = std::min_element(searches_.begin(), searches_.end(),
                                   [](const auto& a, const auto& b) { return a.second.tag < b.second.tag; });
    searches_.erase(oldest);
  }
  while (next_number_ == 0 || searches_.contains(next_number_)) ++next_number_;
  // The number is now neither 0 nor in use. The loop before this comes to an end because fewer
  // than LIMIT of the 65536 numbers can be taken here.
  Id id{next_number_++, next_tag_++};
  search.tag = id.tag;
  searches_.insert_or_assign(id.number, std::move(search));
  return id;
}

// Numbers come round again, so the tag must match too: a DTA left from a dropped search would
// otherwise step through the entries of whichever search has its number now.
Search* Searches::find(uint16_t number, uint32_t tag) {
  auto it = searches_.find(number);
  return it != searches_.end() && it->second.tag == tag ? &it->second : nullptr;
}

// Collects every match at once, fills the reserved part of the DTA only when there is one, then
// lets find_next deliver the first.
void Dos::find_first(Regs& r) {
  uint8_t search_attrib = r.cl();
  std::optional<DosPath> path = path_argument(r, r.ds_dx(), true, ERROR_PATH_NOT_FOUND);
  if (!path) return;
  if (path->parts.empty()) return fail(r, ERROR_PATH_NOT_FOUND);
  std::optional<FolderView> view = drives_.list(path->drive, path->folder_parts());
  if (!view) return fail(r, ERROR_PATH_NOT_FOUND);
  // Only the volume label is searched for with 08h alone; these drives have none.
  if (search_attrib == ATTR_VOLUME) return fail(r, ERROR_NO_MORE_FILES);
  FcbName pattern = *to_fcb(path->parts.back(), true);
  Search search;
  // The view moves in before any entry is collected, since `found` points at entries that the view
  // keeps alive.
  search.view = std::move(*view);
  const FolderView& seen = search.view;
  search.found.reserve(seen.dots.size() + seen.listing->order.size());
  auto consider = [&](const ListedEntry& entry, uint8_t attrib) {
    if (matches(pattern, entry.fcb) && attributes_match(attrib, search_attrib)) search.found.push_back({&entry, attrib});
  };
  for (const ListedEntry& dot : seen.dots) consider(dot, dot.facts->attrib);
  for (uint32_t index : seen.listing->order) {
    const ListedEntry& entry = seen.listing->entries[index];
    auto overlaid = seen.overlaid.find(index);
    // Overlaid attributes are added for this search alone; the listing's own facts stay as they
    // are.
    consider(entry, entry.facts->attrib | (overlaid == seen.overlaid.end() ? 0 : overlaid->second));
  }
  if (search.found.empty()) return fail(r, ERROR_NO_MORE_FILES);
  Memory& memory = machine_.memory();
  FarPtr dta = process().dta;
  Searches::Id id = searches_.begin(std::move(search));
  memory.write8((dta + DTA_DRIVE).linear(), path->drive);
  write_bytes(memory, dta + DTA_PATTERN, std::string_view(pattern.data(), pattern.size()));
  memory.write8((dta + DTA_SEARCH_ATTRIB).linear(), search_attrib);
  // find_next reads its place, number and tag back from the DTA, so all three must be written
  // before it is called.
  write16(memory, dta + DTA_NEXT, 0);
  write16(memory, dta + DTA_SEARCH, id.number);
  write32(memory, dta + DTA_TAG, id.tag);
  find_next(r);
}

void Dos::find_next(Regs& r) {
  Memory& memory = machine_.memory();
  FarPtr dta = process().dta;
  uint16_t number = read16(memory, dta + DTA_SEARCH);
  uint16_t next = read16(memory, dta + DTA_NEXT);
  Search* search = searches_.find(number, read32(memory, dta + DTA_TAG));
  // With three entries found, places 0 to 2 deliver and place 3 ends the search, freeing its
  // number; a further call finds no search and gets the same error.
  if (!search || next >= search->found.size()) {
    if (search) searches_.end(number);
    return fail(r, ERROR_NO_MORE_FILES);
  }
  const Search::Found& found = search->found[next];
  const EntryFacts& facts = *found.entry->facts;
  memory.write8((dta + DTA_ATTRIB).linear(), found.attrib);
  write16(memory, dta + DTA_TIME, facts.time);
  write16(memory, dta + DTA_DATE, facts.date);
  write32(memory, dta + DTA_SIZE, facts.size);
  std::string name = found.entry->dos;
  // The NULs end the name and wipe what a longer one left there: "README.TXT" is followed by
  // three.
  name.resize(DTA_NAME_BYTES, '\0');
  write_bytes(memory, dta + DTA_NAME, name);
  // The place advances in the DTA alone, so a program that puts back a saved copy goes on from
  // that copy's place.
  write16(memory, dta + DTA_NEXT, uint16_t(next + 1));
}

}  // namespace machine::dos
