#pragma once
// Where a key mark goes on the keyboard strip of a part block. The strip (byte columns
// 1-45, 16 rows) has 60 white keys on a 6-dot pitch, from a B through eight octaves C-B
// to a last C, D and E; entry i of the table is the i-th semitone from the leftmost B.
// A mark is three dots: on a white key k at strip dots 6k+1 to 6k+3 of rows 11-13, on
// the black key right of white key k at strip dots 6k+4 to 6k+6 of rows 4-6.

#include <array>
#include <cstdint>

namespace screens {

constexpr int KEY_MARK_ENTRIES = 102;
constexpr int KEY_MARKS_SHOWN = 96;  // entries 96 and up are never drawn
constexpr int MARK_BLACK_FIRST_ROW = 4;
constexpr int MARK_WHITE_FIRST_ROW = 11;
constexpr int MARK_ROWS = 3;

// Five bytes: the byte column of the mark's first dot, then the dot masks from that
// column (high byte first, that is the column's own byte first) for rows 4-6 (0 on a
// white key) and for rows 11-13 (0 on a black key).
struct KeyMarkPosition {
  uint8_t column;
  uint8_t black_mask[2];
  uint8_t white_mask[2];
};
static_assert(sizeof(KeyMarkPosition) == 5);

extern const std::array<KeyMarkPosition, KEY_MARK_ENTRIES> key_mark_positions;

}  // namespace screens
