#pragma once
// Block writes through the A800h window, by rows of the 80-byte screen line, in 16-bit
// stores where the width allows: what the GRCG makes of each store depends on its mode.

#include <cstdint>

namespace display {

// `value` into `width_bytes` bytes of each of `rows` rows from `offset`.
void vram_fill(uint16_t offset, int width_bytes, int rows, uint8_t value);
// `rows` rows of `width_bytes` bytes each, packed one after the other at `source`, to
// the rows from `offset`.
void vram_copy(uint16_t offset, const uint8_t* source, int width_bytes, int rows);

}  // namespace display
