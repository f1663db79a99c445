#pragma once
// Linear addresses of the BIOS and DOS work-area fields that programs read and write.

#include <cstdint>

namespace machine {

constexpr uint32_t BIOS_GRCG_MODE_COPY = 0x0495;   // copy of port 7Ch
constexpr uint32_t BIOS_GRCG_TILE_COPY = 0x0496;   // 4 bytes: tiles B, R, G, I
constexpr uint32_t BIOS_KEY_BITMAP = 0x052A;       // 16 bytes, one bit per scan code held
constexpr uint32_t BIOS_SHIFT_STATE = 0x053A;      // bit 0 SHIFT, 1 CAPS, 2 KANA, 3 GRPH, 4 CTRL
constexpr uint32_t DOS_CURSOR_ROW = 0x0710;        // 0-based
constexpr uint32_t DOS_FUNCTION_ROW_SHOWN = 0x0711;
constexpr uint32_t DOS_CURSOR_COLUMN = 0x071C;     // 0-based
constexpr uint32_t DOS_TEXT_ATTRIBUTE = 0x071D;

// Segments of the machine's own routines (no RAM behind the stubs is needed).
constexpr uint16_t BIOS_SEGMENT = 0xFD80;
constexpr uint16_t DOS_SEGMENT = 0x0070;

}  // namespace machine
