/*
 * Storage for the part device state; all eight parts start switched on, without devices.
 */
#include "screens/part_state.h"

namespace screens {

char device_names[DEVICE_NAME_ENTRIES][DEVICE_NAME_BYTES] = {};
uint8_t device_count = 0;
uint8_t part_devices[FM_PARTS] = {};
uint8_t part_on = 0xFF;
uint8_t base_devices[FM_PARTS] = {};
uint8_t song_devices[FM_PARTS] = {};

}  // namespace screens
