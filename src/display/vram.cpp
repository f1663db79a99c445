#include "display/vram.h"

#include "display/graphics.h"
#include "runtime/cpu.h"

namespace display {
namespace {

// The row as one REP MOVSW (and a MOVSB for an odd last byte).
void store_row(uint16_t offset, const uint8_t* bytes, int width_bytes) {
  runtime::copy_in_words({VRAM_SEGMENT, offset}, bytes, size_t(width_bytes));
}

}  // namespace

void vram_fill(uint16_t offset, int width_bytes, int rows, uint8_t value) {
  uint8_t row_bytes[BYTES_PER_ROW];
  if (width_bytes > BYTES_PER_ROW) width_bytes = BYTES_PER_ROW;
  for (int i = 0; i < width_bytes; ++i) row_bytes[i] = value;
  for (int r = 0; r < rows; ++r) store_row(uint16_t(offset + r * BYTES_PER_ROW), row_bytes, width_bytes);
}

void vram_copy(uint16_t offset, const uint8_t* source, int width_bytes, int rows) {
  for (int r = 0; r < rows; ++r)
    store_row(uint16_t(offset + r * BYTES_PER_ROW), source + r * width_bytes, width_bytes);
}

}  // namespace display
