#pragma once
// The sound devices MXDRV offers and which device plays each of the parts A-H:
//   0      "------"  no device: the part is sequenced but silent
//   1-8    "OPM 1".."OPM 8"  the FM channels 0-7
//   9-11   "SSG 1".."SSG 3"  the square-wave channels A-C
// At power-on both the assignment and the base assignment are A-H -> 1-8. Any
// assignment is taken as sent (keeping two parts off one device is the caller's
// business); a number without a device plays silently like 0.

#include <array>
#include <cstdint>
#include <string>

namespace machine::mxdrv {

constexpr int ASSIGNED_PARTS = 8;
constexpr uint8_t DEVICE_NONE = 0;
constexpr uint8_t DEVICE_OPM_FIRST = 1;
constexpr uint8_t DEVICE_OPM_LAST = 8;
constexpr uint8_t DEVICE_SSG_FIRST = 9;
constexpr uint8_t DEVICE_SSG_LAST = 11;
constexpr uint8_t DEVICE_COUNT = 11;
constexpr int DEVICE_NAME_BYTES = 8;
constexpr int DEVICE_NAME_SLOTS = 32;

using Assignment = std::array<uint8_t, ASSIGNED_PARTS>;

class Devices {
 public:
  Devices();

  // NUL-padded, 8 bytes; empty for numbers without a device.
  std::array<uint8_t, DEVICE_NAME_BYTES> name(int device) const;

  const Assignment& assignment() const { return assignment_; }
  const Assignment& base() const { return base_; }
  void assign(const Assignment& assignment) { assignment_ = assignment; }
  void set_base(const Assignment& base) { base_ = base; }

 private:
  Assignment assignment_;
  Assignment base_;
};

constexpr bool is_opm_device(uint8_t device) { return device >= DEVICE_OPM_FIRST && device <= DEVICE_OPM_LAST; }
constexpr bool is_ssg_device(uint8_t device) { return device >= DEVICE_SSG_FIRST && device <= DEVICE_SSG_LAST; }

}  // namespace machine::mxdrv
