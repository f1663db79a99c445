#pragma once
// The title at the start of a song file, for the list's preview.

#include "song/song_info.h"

namespace song {

// The first 104 bytes of the file up to a CR or the end-of-file mark 1Ah, never
// ending inside a double-byte character; a file of fewer bytes ends its text at its
// last byte. `out` gets TITLE_BYTES + 1 bytes, NUL-terminated; it is empty when the
// file cannot be opened or read.
void read_title(const char* name, char out[TITLE_BYTES + 1]);

}  // namespace song
