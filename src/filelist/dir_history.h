#pragma once
// Where the cursor stood in each directory the user entered from the list
// (dir_history), so that going back up shows the same page and entry.

#include <cstdint>

#include "filelist/file_list.h"

namespace filelist {

void history_reset();
void history_push(uint16_t page_start, uint16_t cursor);
// The top pair, taken off; (0, 0) when the history is empty.
HistoryPair history_pop();

}  // namespace filelist
