#pragma once
// The keys a person presses on the selector's file list to bring its cursor from where
// it stands to one entry: ROLL UP or ROLL DOWN to that entry's page (each turn puts the
// cursor on the page's first entry), then ↓ row by row and → to its column; on the
// same page, → or ← entry by entry. The list's moves wrap within a page, so every
// step lands on an entry that is there.

#include <cstdint>
#include <vector>

namespace host {

// The PC-98 scan codes, in the order to press them; none when the cursor is there.
// `page_start` is a page's first index (a multiple of the page's 42 entries) and
// `cursor` and `target` are entries of the list.
std::vector<uint8_t> keys_to_entry(uint16_t page_start, uint16_t cursor, uint16_t target);

}  // namespace host
