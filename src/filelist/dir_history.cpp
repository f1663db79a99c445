#include "filelist/dir_history.h"

#include <algorithm>

namespace filelist {

void history_reset() { dir_history.depth = 0; }

// A DOS path holds far fewer levels than the history has places. Should it ever fill,
// the oldest pair gives way: the levels nearest the user come back right, and the
// topmost ones start at the first entry.
void history_push(uint16_t page_start, uint16_t cursor) {
  if (dir_history.depth == HISTORY_DEPTH) {
    std::copy(dir_history.pairs + 1, dir_history.pairs + HISTORY_DEPTH, dir_history.pairs);
    --dir_history.depth;
  }
  dir_history.pairs[dir_history.depth++] = {page_start, cursor};
}

HistoryPair history_pop() {
  if (dir_history.depth == 0) return {};
  return dir_history.pairs[--dir_history.depth];
}

}  // namespace filelist
