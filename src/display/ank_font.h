#pragma once
// The selector's own 8 x 16 font for the single-byte codes (ASCII, half-width
// katakana and every other code that is not a Shift-JIS lead byte).

#include <cstdint>

namespace display {

// The label stands directly in front of the table in the initialised data.
struct AnkFont {
  char label[8];
  // Glyph of code c: 16 rows, top first, bit 7 the leftmost dot.
  uint8_t glyphs[256][16];
};

extern const AnkFont ank_font;

}  // namespace display
