/*
 * Holds the power-on part assignment and builds the fixed-size device names from the device
 * number, counting each family from 1.
 */
#include "machine/mxdrv/devices.h"

#include <algorithm>

namespace machine::mxdrv {

namespace {
constexpr Assignment START_ASSIGNMENT = {1, 2, 3, 4, 5, 6, 7, 8};
}

Devices::Devices() : assignment_(START_ASSIGNMENT), base_(START_ASSIGNMENT) {}

std::array<uint8_t, DEVICE_NAME_BYTES> Devices::name(int device) const {
  std::string text;
  if (device == DEVICE_NONE)
    text = "------";
  else if (is_opm_device(uint8_t(device)))
    text = "OPM " + std::to_string(device - DEVICE_OPM_FIRST + 1);
  else if (is_ssg_device(uint8_t(device)))
    text = "SSG " + std::to_string(device - DEVICE_SSG_FIRST + 1);
  std::array<uint8_t, DEVICE_NAME_BYTES> bytes{};
  // At most 7 characters are copied into the zeroed array, so the last byte stays NUL; device 9
  // gives "SSG 1" and three NULs.
  std::copy_n(text.begin(), std::min<size_t>(text.size(), DEVICE_NAME_BYTES - 1), bytes.begin());
  return bytes;
}

}  // namespace machine::mxdrv
