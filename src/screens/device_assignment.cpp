/*
 * Moves device assignments between the program's arrays and MXDRV through one shared buffer:
 * outgoing bytes are copied in before the driver call, incoming ones are copied out after it.
 * read_device_table fills the names, the device count and the stored assignments that the other
 * code works from. send_devices checks for duplicates before it touches the buffer or the driver.
 */
#include "screens/device_assignment.h"

#include <algorithm>

#include "drivers/data_buffers.h"
#include "drivers/mxdrv.h"
#include "runtime/cpu.h"

namespace screens {
namespace {

runtime::FarPtr assignment_buffer() { return drivers::data_buffer(drivers::BUFFER_DEVICES); }

// 0 may stand in several parts, so entries of 0 are skipped: 1, 0, 0, 2 passes, but 3, 0, 3
// overlaps.
bool has_overlap(const uint8_t (&assignment)[FM_PARTS]) {
  for (int i = 0; i < FM_PARTS - 1; ++i) {
    if (assignment[i] == 0) continue;
    for (int j = i + 1; j < FM_PARTS; ++j)
      if (assignment[j] == assignment[i]) return true;
  }
  return false;
}

}  // namespace

void read_device_table() {
  const runtime::FarPtr names = drivers::data_buffer(drivers::BUFFER_DEVICE_NAMES);
  const uint8_t reported = drivers::mxdrv_devices(drivers::MXDRV_DEVICES_NAMES, names);
  device_count = std::min(reported, DEVICE_LIMIT);
  runtime::copy_out(device_names, names, sizeof device_names);
  // A name of eight characters would run into the next entry.
  for (auto& name : device_names) name[DEVICE_NAME_BYTES - 1] = '\0';

  drivers::mxdrv_devices(drivers::MXDRV_DEVICES_READ_BASE, assignment_buffer());
  runtime::copy_out(base_devices, assignment_buffer(), FM_PARTS);
  // The buffer still holds the base just read, so nothing is copied in first; another read placed
  // before this call would change what is set.
  drivers::mxdrv_devices(drivers::MXDRV_DEVICES_SET_BASE, assignment_buffer());
  read_assignment(part_devices);
  read_assignment(song_devices);
}

const char* device_name(uint8_t device) { return device < DEVICE_NAME_ENTRIES ? device_names[device] : ""; }

void read_assignment(uint8_t (&assignment)[FM_PARTS]) {
  drivers::mxdrv_devices(drivers::MXDRV_DEVICES_READ, assignment_buffer());
  runtime::copy_out(assignment, assignment_buffer(), FM_PARTS);
}

int send_devices(const uint8_t (&assignment)[FM_PARTS]) {
  if (has_overlap(assignment)) return DEVICES_OVERLAP;
  runtime::copy_in(assignment_buffer(), assignment, FM_PARTS);
  drivers::mxdrv_devices(drivers::MXDRV_DEVICES_SEND, assignment_buffer());
  return DEVICES_SENT;
}

}  // namespace screens
