// The piano strip of a part block: 45 bytes (360 dots) at byte columns 1-45, 16 rows.
#include <array>

#include "display/graphics.h"
#include "display/vram.h"

namespace display {
namespace {

constexpr int STRIP_COLUMN = 1;
constexpr int STRIP_BYTES = 45;
constexpr int UPPER_ROWS = 10;  // black keys cut out
constexpr int LOWER_ROWS = 5;   // white keys only

using StripRow = std::array<uint8_t, STRIP_BYTES>;

// Upper part: white keys with the black keys cut out, from a B to an E, repeating every
// 21 bytes (four octaves).
constexpr StripRow PATTERN_A = {
    0x7B, 0xC7, 0x1E, 0xF1, 0xC7, 0x1E, 0xF1, 0xC7, 0xBC, 0x71, 0xC7, 0xBC, 0x71, 0xEF, 0x1C,
    0x71, 0xEF, 0x1C, 0x7B, 0xC7, 0x1C, 0x7B, 0xC7, 0x1E, 0xF1, 0xC7, 0x1E, 0xF1, 0xC7, 0xBC,
    0x71, 0xC7, 0xBC, 0x71, 0xEF, 0x1C, 0x71, 0xEF, 0x1C, 0x7B, 0xC7, 0x1C, 0x7B, 0xC7, 0x1E};

// Lower part: 60 white keys of five dots, each followed by a one-dot gap.
constexpr StripRow PATTERN_B = [] {
  StripRow row{};
  for (int i = 0; i < STRIP_BYTES; i += 3) {
    row[i] = 0xFB;
    row[i + 1] = 0xEF;
    row[i + 2] = 0xBE;
  }
  return row;
}();

constexpr StripRow inverse(const StripRow& row) {
  StripRow out{};
  for (int i = 0; i < STRIP_BYTES; ++i) out[i] = uint8_t(row[i] ^ 0xFF);
  return out;
}

void put_rows(int y, int rows, const StripRow& pattern) {
  for (int r = 0; r < rows; ++r)
    vram_copy(uint16_t((y + r) * BYTES_PER_ROW + STRIP_COLUMN), pattern.data(), STRIP_BYTES, 1);
}

}  // namespace

void draw_keyboard(int y) {
  grcg_mode(GRCG_READ_MODIFY_WRITE);
  grcg_color(COLOUR_WHITE);
  put_rows(y, UPPER_ROWS, PATTERN_A);
  put_rows(y + UPPER_ROWS, LOWER_ROWS, PATTERN_B);
  // The last row takes only the black gaps and keeps its other dots.
  grcg_color(COLOUR_BLACK);
  put_rows(y, UPPER_ROWS, inverse(PATTERN_A));
  put_rows(y + UPPER_ROWS, LOWER_ROWS + 1, inverse(PATTERN_B));
}

}  // namespace display
