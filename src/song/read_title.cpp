#include "song/read_title.h"

#include <algorithm>
#include <cstdint>

#include "display/sjis.h"
#include "drivers/data_buffers.h"
#include "runtime/dos.h"

namespace song {
namespace {

constexpr uint8_t OPEN_READ_ONLY = 0x00;
constexpr uint8_t CR = 0x0D;
constexpr uint8_t END_OF_FILE = 0x1A;

// Where the title among the `length` bytes ends: at a CR or 1Ah, at a lead byte whose
// trail byte is not among them, or after the last byte.
int title_end(const uint8_t* bytes, int length) {
  int i = 0;
  while (i < length) {
    if (display::is_sjis_lead(bytes[i])) {
      if (i + 1 == length) return i;
      i += 2;
    } else if (bytes[i] == CR || bytes[i] == END_OF_FILE) {
      return i;
    } else {
      ++i;
    }
  }
  return length;
}

}  // namespace

void read_title(const char* name, char out[TITLE_BYTES + 1]) {
  out[0] = 0;
  uint16_t handle = 0;
  if (runtime::dos::open(name, OPEN_READ_ONLY, handle) != 0) return;
  const runtime::FarPtr buffer = drivers::data_buffer(drivers::BUFFER_INPUT_BLOCK);
  uint16_t read_bytes = 0;
  const uint16_t error = runtime::dos::read(handle, buffer, TITLE_BYTES, read_bytes);
  runtime::dos::close(handle);
  if (error != 0) return;
  uint8_t bytes[TITLE_BYTES];
  const uint16_t length = std::min<uint16_t>(read_bytes, TITLE_BYTES);
  runtime::copy_out(bytes, buffer, length);
  const int end = title_end(bytes, length);
  for (int i = 0; i < end; ++i) out[i] = char(bytes[i]);
  out[end] = 0;
}

}  // namespace song
