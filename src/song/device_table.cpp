/*
 * Looks a song's name up in a table file and applies the device assignment found there. The file
 * is read record by record through a data buffer until a key matches, a read fails or less than a
 * whole record is left. A default record is applied as soon as it is met and the search goes on,
 * so a matching record after it replaces its devices. If the file does not open, nothing changes.
 */
#include "song/device_table.h"

#include <cstdint>
#include <cstring>

#include "drivers/data_buffers.h"
#include "runtime/cpu.h"
#include "runtime/dos.h"
#include "screens/device_assignment.h"
#include "screens/part_state.h"

namespace song {
namespace {

constexpr char TABLE_FILE[] = "MDXS.MDV";
constexpr uint8_t OPEN_READ_ONLY = 0x00;
constexpr uint16_t RECORD_BYTES = 16;
constexpr int KEY_BYTES = 8;

struct Record {
  char key[KEY_BYTES];
  uint8_t devices[screens::FM_PARTS];
};
static_assert(sizeof(Record) == RECORD_BYTES);

// "SONG.MDX" gives "SONG" and four blanks; a longer name is cut at eight characters. The key has
// no closing NUL, so it is compared with memcmp.
void make_key(const char* name, char (&key)[KEY_BYTES]) {
  std::memset(key, ' ', KEY_BYTES);
  for (int i = 0; i < KEY_BYTES && name[i] != '\0' && name[i] != '.'; ++i) key[i] = name[i];
}

bool is_default(const Record& record) { return record.key[0] == '*' && record.key[1] == ' '; }

// The record's devices into song_devices, numbers MXDRV does not offer as 0, then to
// MXDRV if no device is given twice.
void apply(const Record& record) {
  for (int k = 0; k < screens::FM_PARTS; ++k) {
    const uint8_t device = record.devices[k];
    screens::song_devices[k] = device > screens::device_count ? 0 : device;
  }
  screens::send_devices(screens::song_devices);
}

}  // namespace

void apply_device_table(const char* name) {
  char key[KEY_BYTES];
  make_key(name, key);
  uint16_t handle = 0;
  if (runtime::dos::open(TABLE_FILE, OPEN_READ_ONLY, handle) != 0) return;
  const runtime::FarPtr buffer = drivers::data_buffer(drivers::BUFFER_INPUT_BLOCK);
  for (;;) {
    uint16_t read_bytes = 0;
    if (runtime::dos::read(handle, buffer, RECORD_BYTES, read_bytes) != 0 || read_bytes < RECORD_BYTES) break;
    Record record;
    runtime::copy_out(&record, buffer, RECORD_BYTES);
    if (is_default(record)) {
      apply(record);
    } else if (std::memcmp(record.key, key, KEY_BYTES) == 0) {
      apply(record);
      break;
    }
  }
  runtime::dos::close(handle);
}

}  // namespace song
