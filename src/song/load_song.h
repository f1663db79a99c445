#pragma once
// The song loader: a list entry becomes the playing song. An MDX entry is handed to
// MXDRV and started; a KDD entry's song is loaded the same way and then played by the
// outside player KMXP. Every failure is shown in the message line.

#include <cstdint>

namespace song {

// `index` is the list index of a song entry (MDX or KDD); count, page_start and
// page_end describe the list page on the screen, which the KDD path draws again.
void load_song(uint16_t index, uint16_t count, uint16_t page_start, uint16_t page_end);

}  // namespace song
