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

constexpr uint8_t SEARCHED_BITS = ATTR_HIDDEN | ATTR_SYSTEM | ATTR_DIRECTORY;

uint32_t read32(Memory& memory, FarPtr at) { return read16(memory, at) | uint32_t{read16(memory, at + 2)} << 16; }

void write32(Memory& memory, FarPtr at, uint32_t value) {
  write16(memory, at, uint16_t(value));
  write16(memory, at + 2, uint16_t(value >> 16));
}

}  // namespace

bool attributes_match(uint8_t attrib, uint8_t search_attrib) { return (attrib & SEARCHED_BITS & ~search_attrib) == 0; }

Searches::Id Searches::begin(std::vector<DirEntry> found) {
  if (searches_.size() >= LIMIT) {
    auto oldest = std::min_element(searches_.begin(), searches_.end(),
                                   [](const auto& a, const auto& b) { return a.second.tag < b.second.tag; });
    searches_.erase(oldest);
  }
  while (next_number_ == 0 || searches_.contains(next_number_)) ++next_number_;
  Id id{next_number_++, next_tag_++};
  searches_[id.number] = {std::move(found), id.tag};
  return id;
}

Search* Searches::find(uint16_t number, uint32_t tag) {
  auto it = searches_.find(number);
  return it != searches_.end() && it->second.tag == tag ? &it->second : nullptr;
}

void Dos::find_first(Regs& r) {
  uint8_t search_attrib = r.cl();
  std::optional<DosPath> path = path_argument(r, r.ds_dx(), true, ERROR_PATH_NOT_FOUND);
  if (!path) return;
  if (path->parts.empty() || !drives_.folder(path->drive, path->folder_parts())) return fail(r, ERROR_PATH_NOT_FOUND);
  // Only the volume label is searched for with 08h alone; these drives have none.
  if (search_attrib == ATTR_VOLUME) return fail(r, ERROR_NO_MORE_FILES);
  FcbName pattern = *to_fcb(path->parts.back(), true);
  std::vector<DirEntry> found;
  for (DirEntry& entry : drives_.list(path->drive, path->folder_parts())) {
    if (matches(pattern, *to_fcb(entry.name, false)) && attributes_match(entry.attrib, search_attrib))
      found.push_back(std::move(entry));
  }
  if (found.empty()) return fail(r, ERROR_NO_MORE_FILES);
  Memory& memory = machine_.memory();
  FarPtr dta = process().dta;
  Searches::Id id = searches_.begin(std::move(found));
  memory.write8((dta + DTA_DRIVE).linear(), path->drive);
  write_bytes(memory, dta + DTA_PATTERN, std::string_view(pattern.data(), pattern.size()));
  memory.write8((dta + DTA_SEARCH_ATTRIB).linear(), search_attrib);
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
  if (!search || next >= search->found.size()) {
    if (search) searches_.end(number);
    return fail(r, ERROR_NO_MORE_FILES);
  }
  const DirEntry& entry = search->found[next];
  memory.write8((dta + DTA_ATTRIB).linear(), entry.attrib);
  write16(memory, dta + DTA_TIME, entry.time);
  write16(memory, dta + DTA_DATE, entry.date);
  write32(memory, dta + DTA_SIZE, entry.size);
  std::string name = entry.name;
  name.resize(DTA_NAME_BYTES, '\0');
  write_bytes(memory, dta + DTA_NAME, name);
  write16(memory, dta + DTA_NEXT, uint16_t(next + 1));
}

}  // namespace machine::dos
