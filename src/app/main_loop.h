#pragma once
// The file-list screen and the centre of the selector: entry, the polling loop with
// its key commands, and the way out.

#include <cstdint>

#include "drivers/pcm.h"

namespace app {

constexpr int BANK_SEARCH_LIST_BYTES = 256;

// The directories searched for a song's sample bank, separated by ";": MXP's, then the
// current one.
extern char bank_search_list[BANK_SEARCH_LIST_BYTES];
// The size of MXDRV's song buffer, taken at the loop's entry.
extern uint16_t mml_buffer_paragraphs;
// ZINDO's state pair as the loop found it: given back on the way out and while the
// outside player runs.
extern drivers::PcmPair kept_pcm_state;

void main_loop();

// The polling loops' end-of-song test: a song that has ended by itself or faded out is
// stopped, the meters start afresh and the end flag is cleared.
void end_of_song_test();
// One pass of a polling loop before its command: the end-of-song test, the tempo and
// the bench counter, then the key word waiting (0 when none waits).
uint16_t polling_pass();
// The list page as it stands, with the cursor box.
void redraw_list();
// The title of the entry under the cursor follows it while CAPS is locked.
void preview_if_caps();

}  // namespace app
