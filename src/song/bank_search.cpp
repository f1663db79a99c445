#include "song/bank_search.h"

#include <cstdint>
#include <cstring>

#include "display/sjis.h"
#include "runtime/dos.h"

namespace song {
namespace {

constexpr uint8_t OPEN_READ_ONLY = 0x00;
constexpr int DIRECTORY_MAX_BYTES = 66;
constexpr int NAME_MAX_BYTES = 12;
constexpr char SEPARATOR = ';';

// Copies the directory that starts at `list` into `path` (at most 66 bytes, whole
// characters only) and returns where it ends in the list. `ends_with_backslash` tells
// whether its last character is a single-byte "\": the trail byte of a double-byte
// character may be 5Ch too.
const char* copy_directory(const char* list, char* path, int& length, bool& ends_with_backslash) {
  length = 0;
  ends_with_backslash = false;
  const char* at = list;
  while (*at != '\0' && *at != SEPARATOR) {
    const int bytes = display::is_sjis_lead(uint8_t(*at)) && at[1] != '\0' && at[1] != SEPARATOR ? 2 : 1;
    if (length + bytes <= DIRECTORY_MAX_BYTES) {
      std::memcpy(path + length, at, size_t(bytes));
      length += bytes;
      ends_with_backslash = bytes == 1 && *at == '\\';
    }
    at += bytes;
  }
  return at;
}

}  // namespace

int find_on_list(const char* name, const char* list) {
  char path[DIRECTORY_MAX_BYTES + 1 + NAME_MAX_BYTES + 1];
  const char* at = list;
  for (;;) {
    while (*at == SEPARATOR) ++at;
    if (*at == '\0') return NOT_FOUND;
    int length = 0;
    bool ends_with_backslash = false;
    at = copy_directory(at, path, length, ends_with_backslash);
    if (!ends_with_backslash) path[length++] = '\\';
    const size_t name_bytes = std::min(std::strlen(name), size_t(NAME_MAX_BYTES));
    std::memcpy(path + length, name, name_bytes);
    path[length + int(name_bytes)] = '\0';
    uint16_t handle = 0;
    if (runtime::dos::open(path, OPEN_READ_ONLY, handle) == 0) return handle;
  }
}

}  // namespace song
