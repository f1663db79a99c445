#pragma once
// Converting a .PDX sample bank for ZINDO: 4-bit OKI ADPCM at 15,625 samples/s,
// decoded, resampled to 16,540 samples/s by linear interpolation, stored as 16-bit or
// 8-bit PCM and sent in 1,024-byte blocks, one slot per bank entry (100-195).

#include <cstdint>

namespace song {

constexpr int CONVERT_DONE = 0;
constexpr int CONVERT_SEEK_FAILED = 1;
constexpr int CONVERT_TABLE_READ_FAILED = 2;
constexpr int CONVERT_REFUSED = 3;

// Sends every non-empty entry of the bank open at `handle`; `limited` is
// pcm16_limited. Does nothing while ZINDO is not resident. Does not close the file.
int convert_bank(uint16_t handle, bool limited);

}  // namespace song
