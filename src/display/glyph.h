#pragma once
// One character's glyph, fetched for drawing: single-byte codes from the selector's
// ANK font, double-byte characters from the character-generator ROM through its port
// window, read anew each time (nothing is cached).
//
//   68h  mode flip-flop 1: 0Bh dot access to the CG ROM, 0Ah code access
//   A1h  second byte of the JIS code;  A3h  first byte of the JIS code - 20h
//   A5h  bits 0-3 glyph row 0-15; bit 5 set: the left half, clear: the right half
//   A9h  one byte of the selected row and half

#include <cstdint>

namespace display {

constexpr uint16_t PORT_MODE_FLIP_FLOP_1 = 0x68;
constexpr uint16_t PORT_CG_CODE_SECOND = 0xA1;
constexpr uint16_t PORT_CG_CODE_FIRST = 0xA3;
constexpr uint16_t PORT_CG_LINE = 0xA5;
constexpr uint16_t PORT_CG_PATTERN = 0xA9;

constexpr int GLYPH_ROWS = 16;

// Each row is left byte, right byte (a single-byte glyph has only the left byte; its
// right byte is 0), bit 7 of each the leftmost of its eight dots.
struct GlyphBuffer {
  uint8_t rows[GLYPH_ROWS][2];

  uint16_t dots(int row) const { return uint16_t((rows[row][0] << 8) | rows[row][1]); }
};

extern GlyphBuffer glyph_buffer;

// The glyph of a single-byte code from the ANK font into glyph_buffer.
void ank_glyph(uint8_t code);
// The 16 x 16 glyph of a Shift-JIS character from the CG ROM into glyph_buffer.
void kanji_glyph(uint8_t lead, uint8_t trail);

}  // namespace display
