#pragma once
// Reading a song file into MXDRV and a KDD file for the name of its song. Both go
// through the song buffer (the 64 KiB DOS block of the work memory), read whole up to
// 65,535 bytes.

#include <cstdint>

namespace song {

constexpr int MDX_LOADED = 0;
constexpr int MDX_CANNOT_OPEN = 1;
constexpr int MDX_READ_ERROR = 2;
constexpr int MDX_BUFFER_TOO_SMALL = 4;  // MXDRV refused a song larger than its buffer
constexpr int MDX_REFUSED = 5;           // MXDRV refused the song otherwise

constexpr int KDD_READ = 0;
constexpr int KDD_CANNOT_OPEN = 1;
constexpr int KDD_READ_ERROR = 2;
// No end-of-text mark 1Ah, or a song name that would leave the current directory.
constexpr int KDD_INVALID = 6;

constexpr int BASE_NAME_BYTES = 8;

// Reads the song file into the song buffer and hands it to MXDRV.
int load_mdx(const char* name);

// The base name of the song that the KDD file names: the bytes after its end-of-text
// mark up to "." or NUL, at most 8, among the bytes read (a mark as the file's last
// byte gives an empty name). A name holding "\", "/" or ":" is refused.
int read_kdd(const char* name, char base_name[BASE_NAME_BYTES + 1]);

}  // namespace song
