#pragma once
// Find first / find next. DOS keeps each search's place in the reserved start of the
// DTA, so a program may run several searches with several DTAs; this machine keeps
// what find first found and leaves a number and a check tag in the DTA to reach it.
//
// DTA after a find:
//   00h drive            0Dh next entry (word)      15h attribute
//   01h pattern (FCB)    0Fh search number (word)   16h time, 18h date
//   0Ch search attrib.   11h check tag (dword)      1Ah size (dword)
//                                                   1Eh name, 13 bytes, NUL-ended

#include <cstdint>
#include <map>
#include <vector>

#include "machine/dos/drives.h"

namespace machine::dos {

constexpr uint16_t DTA_DRIVE = 0x00;
constexpr uint16_t DTA_PATTERN = 0x01;
constexpr uint16_t DTA_SEARCH_ATTRIB = 0x0C;
constexpr uint16_t DTA_NEXT = 0x0D;
constexpr uint16_t DTA_SEARCH = 0x0F;
constexpr uint16_t DTA_TAG = 0x11;
constexpr uint16_t DTA_ATTRIB = 0x15;
constexpr uint16_t DTA_TIME = 0x16;
constexpr uint16_t DTA_DATE = 0x18;
constexpr uint16_t DTA_SIZE = 0x1A;
constexpr uint16_t DTA_NAME = 0x1E;
constexpr uint16_t DTA_NAME_BYTES = 13;

// What find first found: entries of the folder it looked at (kept alive by `view`),
// each with the attributes a search shows.
struct Search {
  struct Found {
    const ListedEntry* entry;
    uint8_t attrib;
  };
  FolderView view;
  std::vector<Found> found;
  uint32_t tag = 0;
};

// The searches not yet run to their end. A program that never finishes its searches
// leaves them behind; the oldest are dropped beyond a limit.
class Searches {
 public:
  static constexpr size_t LIMIT = 64;

  struct Id {
    uint16_t number;
    uint32_t tag;
  };
  // `search` as it is moved in keeps its entries where they were.
  Id begin(Search search);
  // None for a number or tag that no search has (a DTA that find first never filled).
  Search* find(uint16_t number, uint32_t tag);
  void end(uint16_t number) { searches_.erase(number); }

 private:
  std::map<uint16_t, Search> searches_;
  uint16_t next_number_ = 1;
  uint32_t next_tag_ = 0x48455256;
};

// Whether an entry with `attrib` answers a search for `search_attrib`: hidden, system
// and directory entries only when the search asks for them; read-only and archive
// never matter.
bool attributes_match(uint8_t attrib, uint8_t search_attrib);

}  // namespace machine::dos
