#include "song/song_files.h"

#include <algorithm>
#include <cstring>

#include "app/main_loop.h"
#include "app/work_memory.h"
#include "drivers/mxdrv.h"
#include "runtime/cpu.h"
#include "runtime/dos.h"

namespace song {
namespace {

constexpr uint8_t OPEN_READ_ONLY = 0x00;
constexpr uint16_t READ_MAX_BYTES = 0xFFFF;
constexpr uint8_t END_OF_TEXT = 0x1A;
constexpr uint16_t SCAN_CHUNK_BYTES = 256;

runtime::FarPtr song_buffer() { return {app::song_buffer, 0}; }

// The paragraphs a file of `size` bytes needs, as MXDRV's buffer size counts them; a
// file too large for any buffer gets the largest count.
uint16_t paragraphs_for(uint32_t size_bytes) { return uint16_t(std::min<uint32_t>(size_bytes / 16 + 1, 0xFFFF)); }

// Reads the open file into the song buffer and closes it; false on a DOS error.
bool read_into_song_buffer(uint16_t handle, uint16_t& read_bytes) {
  const uint16_t error = runtime::dos::read(handle, song_buffer(), READ_MAX_BYTES, read_bytes);
  runtime::dos::close(handle);
  return error == 0;
}

// Where the first end-of-text mark stands among the first `length` bytes of the song
// buffer; `length` when there is none.
uint16_t find_end_of_text(uint16_t length) {
  uint8_t chunk[SCAN_CHUNK_BYTES];
  for (uint32_t at = 0; at < length; at += SCAN_CHUNK_BYTES) {
    const uint16_t bytes = uint16_t(std::min<uint32_t>(SCAN_CHUNK_BYTES, length - at));
    runtime::copy_out(chunk, song_buffer() + uint16_t(at), bytes);
    if (const void* mark = std::memchr(chunk, END_OF_TEXT, bytes)) {
      return uint16_t(at + uint32_t(static_cast<const uint8_t*>(mark) - chunk));
    }
  }
  return length;
}

// A name that names a place of its own instead of a file in the current directory.
bool leaves_directory(const char* name) { return std::strpbrk(name, "\\/:") != nullptr; }

}  // namespace

int load_mdx(const char* name) {
  uint16_t handle = 0;
  if (runtime::dos::open(name, OPEN_READ_ONLY, handle) != 0) return MDX_CANNOT_OPEN;
  uint32_t size_bytes = 0;
  uint32_t start = 0;
  if (runtime::dos::seek(handle, runtime::dos::SEEK_FROM_END, 0, size_bytes) != 0 ||
      runtime::dos::seek(handle, runtime::dos::SEEK_FROM_START, 0, start) != 0) {
    runtime::dos::close(handle);
    return MDX_READ_ERROR;
  }
  const uint16_t paragraphs = paragraphs_for(size_bytes);
  uint16_t read_bytes = 0;
  if (!read_into_song_buffer(handle, read_bytes)) return MDX_READ_ERROR;
  const bool refused = drivers::mxdrv_load(song_buffer(), read_bytes);
  if (!refused) return MDX_LOADED;
  return app::mml_buffer_paragraphs < paragraphs ? MDX_BUFFER_TOO_SMALL : MDX_REFUSED;
}

int read_kdd(const char* name, char base_name[BASE_NAME_BYTES + 1]) {
  base_name[0] = 0;
  uint16_t handle = 0;
  if (runtime::dos::open(name, OPEN_READ_ONLY, handle) != 0) return KDD_CANNOT_OPEN;
  uint16_t read_bytes = 0;
  if (!read_into_song_buffer(handle, read_bytes)) return KDD_READ_ERROR;
  const uint16_t mark = find_end_of_text(read_bytes);
  if (mark == read_bytes) return KDD_INVALID;

  const uint16_t after = uint16_t(read_bytes - mark - 1);
  const uint16_t room = std::min<uint16_t>(after, BASE_NAME_BYTES);
  char bytes[BASE_NAME_BYTES];
  runtime::copy_out(bytes, song_buffer() + uint16_t(mark + 1), room);
  int n = 0;
  while (n < room && bytes[n] != '.' && bytes[n] != '\0') {
    base_name[n] = bytes[n];
    ++n;
  }
  base_name[n] = 0;
  return leaves_directory(base_name) ? KDD_INVALID : KDD_READ;
}

}  // namespace song
