#pragma once
// The parts' devices in MXDRV (function 0Dh): its table of device names, its
// assignments of the parts A-H, and the one way an assignment is sent, which never
// gives one device to two parts.

#include <cstdint>

#include "screens/part_state.h"

namespace screens {

constexpr int DEVICES_SENT = 0;
constexpr int DEVICES_OVERLAP = 1;

// The highest device number that has a name entry: a driver that reports more devices
// has only the first of them offered.
constexpr uint8_t DEVICE_LIMIT = DEVICE_NAME_ENTRIES - 1;

// At the main loop's entry: the device names and their number (AL = 02h), the base
// assignment into base_devices (04h), handed back as the base (01h), then the current
// assignment into part_devices and into song_devices (00h, twice).
void read_device_table();

// The name of a device number as device_names holds it; empty for a number beyond the
// table.
const char* device_name(uint8_t device);

// MXDRV's current assignment of A-H (AL = 00h).
void read_assignment(uint8_t (&assignment)[FM_PARTS]);

// DEVICES_OVERLAP when two entries hold the same device other than 0 (MXDRV is not
// called); otherwise the assignment goes to MXDRV (AL = 03h) and DEVICES_SENT.
int send_devices(const uint8_t (&assignment)[FM_PARTS]);

}  // namespace screens
