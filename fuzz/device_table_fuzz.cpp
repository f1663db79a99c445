// apply_device_table against arbitrary MDXS.MDV files and song names: MXDRV is only
// ever given assignments without a device twice and within the devices it offers, and
// song_devices holds the last record applied within the same bounds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz_machine.h"
#include "machine/mxdrv/mxdrv.h"
#include "screens/device_assignment.h"
#include "screens/part_state.h"
#include "song/device_table.h"

namespace {

constexpr size_t NAME_BYTES = 12;
constexpr size_t TABLE_BYTES_MAX = 64 * 1024;

bool valid(const uint8_t* assignment) {
  for (int i = 0; i < screens::FM_PARTS; ++i) {
    if (assignment[i] > screens::device_count) return false;
    for (int j = i + 1; j < screens::FM_PARTS; ++j)
      if (assignment[i] != 0 && assignment[i] == assignment[j]) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzz::FuzzMachine fuzz_machine;
  if (size < NAME_BYTES || size > TABLE_BYTES_MAX + NAME_BYTES) return 0;
  // The first 12 bytes are the song's name (up to a NUL), the rest the table.
  char name[NAME_BYTES + 1] = {};
  std::memcpy(name, data, NAME_BYTES);
  fuzz_machine.write("MDXS.MDV", data + NAME_BYTES, size - NAME_BYTES);
  fuzz_machine.run([&] {
    screens::read_device_table();
    const uint8_t start[screens::FM_PARTS] = {1, 2, 3, 4, 5, 6, 7, 8};
    screens::send_devices(start);
    song::apply_device_table(name);
    uint8_t assignment[screens::FM_PARTS];
    screens::read_assignment(assignment);
    if (!valid(assignment)) std::abort();
    for (uint8_t device : screens::song_devices)
      if (device > screens::device_count) std::abort();
  });
  return 0;
}
