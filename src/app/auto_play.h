#pragma once
// Auto play: the marked songs of the play queue one after the other, in the order of
// marking or at random, each until MXDRV has played it the set number of times or the
// user moves on with RETURN or SPACE. ESC breaks it off; the last song started keeps
// playing.

#include <cstdint>

namespace app {

// Works through filelist::play_queue, turning the list's page to each song; returns
// the list index of the song started last, which becomes the cursor. The main loop
// empties the queue afterwards.
uint16_t auto_play();
// The queue position of the next song, 0 to n - 1.
uint16_t pick_index(uint16_t n);
// The next number of the random order, 0 to n - 1 (n >= 1); its state is random_seed.
uint16_t random_below(uint16_t n);

}  // namespace app
