/*
 * Keeps the marked indices packed in marking order; an append to a full queue is ignored.
 */
#include "filelist/play_queue.h"

#include <algorithm>

#include "filelist/file_list.h"

namespace filelist {

void queue_append(uint16_t index) {
  if (play_queue.length < FILE_LIST_ENTRIES) play_queue.indices[play_queue.length++] = index;
}

void queue_remove(uint16_t index) {
  uint16_t* end = play_queue.indices + play_queue.length;
  uint16_t* found = std::find(play_queue.indices, end, index);
  if (found == end) return;
  // Closes the gap and keeps the order: taking 7 from 3, 7, 9 leaves 3, 9.
  std::copy(found + 1, end, found);
  --play_queue.length;
}

void queue_clear() { play_queue.length = 0; }

bool queue_is_empty() { return play_queue.length == 0; }

}  // namespace filelist
