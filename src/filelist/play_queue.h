#pragma once
// The marked songs in the order of marking (play_queue). An entry is marked exactly
// while its index is in the queue; the main loop keeps that so.

#include <cstdint>

namespace filelist {

void queue_append(uint16_t index);
// Takes out the first occurrence of `index`; an index not in the queue changes nothing.
void queue_remove(uint16_t index);
void queue_clear();
bool queue_is_empty();

}  // namespace filelist
