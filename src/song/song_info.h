#pragma once
// The loaded song as the selector knows it, and the bank ZINDO holds.

#include <cstdint>

namespace song {

constexpr int TITLE_BYTES = 104;
constexpr int FILE_NAME_BYTES = 13;  // NAME.EXT and the NUL

struct SongInfo {
  char title[TITLE_BYTES + 1] = {};   // Shift-JIS, as MXDRV reports it
  char pdx_name[FILE_NAME_BYTES] = {};   // the bank the song asks for: NAME.PDX, upper case
  char bank_name[FILE_NAME_BYTES] = {};  // the bank ZINDO holds now; empty when none is known
  uint8_t bank_mode = 0;              // pcm16_limited when bank_name was converted
};

extern SongInfo song_info;

// The title MXDRV reports for the loaded song into song_info.title: copied at once, up
// to CR LF and at most TITLE_BYTES bytes.
void take_title();

}  // namespace song
