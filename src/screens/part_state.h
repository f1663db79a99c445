#pragma once
// The song parts' devices as MXDRV offers them and as the user has chosen them.

#include <cstdint>

namespace screens {

constexpr int DEVICE_NAME_ENTRIES = 32;
constexpr int DEVICE_NAME_BYTES = 8;
constexpr int FM_PARTS = 8;  // A to H

// Name of each device number, NUL-terminated, at most 7 characters (0: no device).
extern char device_names[DEVICE_NAME_ENTRIES][DEVICE_NAME_BYTES];
// Device numbers 1 to device_count are real devices.
extern uint8_t device_count;
// The device of each part A-H as MXDRV last reported it.
extern uint8_t part_devices[FM_PARTS];
// Bit i set: part A+i sounds; clear: switched off (MXDRV has device 0 for it).
extern uint8_t part_on;
// The two stored assignments of the device selector.
extern uint8_t base_devices[FM_PARTS];
extern uint8_t song_devices[FM_PARTS];

}  // namespace screens
