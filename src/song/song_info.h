#pragma once
// The loaded song as the selector knows it, and the bank ZINDO holds.

#include <cstdint>

namespace song {

constexpr int TITLE_BYTES = 104;

struct SongInfo {
  char title[TITLE_BYTES + 1] = {};  // Shift-JIS, as MXDRV reports it
  char pdx_name[13] = {};            // the bank the song asks for: NAME.PDX, upper case
  char bank_name[13] = {};           // the bank ZINDO holds now; empty when none is known
  uint8_t bank_mode = 0;             // pcm16_limited when bank_name was converted
};

extern SongInfo song_info;

}  // namespace song
