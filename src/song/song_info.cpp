/*
 * Holds the loaded song's record and copies MXDRV's title into it byte by byte.
 */
#include "song/song_info.h"

#include "drivers/mxdrv.h"
#include "runtime/cpu.h"

namespace song {

SongInfo song_info;

void take_title() {
  const runtime::FarPtr title = drivers::mxdrv_title();
  int n = 0;
  for (; n < TITLE_BYTES; ++n) {
    const uint8_t c = runtime::peek8(title + uint16_t(n));
    // A lone CR stays in the title.
    if (c == '\r' && runtime::peek8(title + uint16_t(n + 1)) == '\n') break;
    song_info.title[n] = char(c);
  }
  song_info.title[n] = 0;
}

}  // namespace song
