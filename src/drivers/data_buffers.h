#pragma once
// The selector's buffers that DOS and the drivers reach by DS:xx: fixed places in the
// upper half of the program's data segment (the lower half holds the run time's
// transfer area).

#include <cstdint>

#include "runtime/cpu.h"

namespace drivers {

constexpr uint16_t BUFFER_INPUT_BLOCK = 0x8000;   // 1,024 bytes read from a file
constexpr uint16_t BUFFER_OUTPUT_BLOCK = 0x8400;  // 1,024 bytes sent to ZINDO
constexpr uint16_t BUFFER_MXDRV_BLOCK = 0x8800;   // 32 bytes of MXDRV function 0Ch
constexpr uint16_t BUFFER_DEVICES = 0x8820;       // 8 bytes of an assignment
constexpr uint16_t BUFFER_DEVICE_NAMES = 0x8840;  // 32 names of 8 bytes
constexpr uint16_t BUFFER_DTA = 0x8940;           // 43 bytes of a directory search

inline runtime::FarPtr data_buffer(uint16_t offset) { return {runtime::program_segments().data, offset}; }

}  // namespace drivers
