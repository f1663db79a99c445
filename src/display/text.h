#pragma once
// Text on the graphics screen in three faces. Texts are Shift-JIS: single-byte codes
// are drawn from the ANK font, double-byte characters from the CG ROM. Each text is
// built in a work buffer first and then copied to VRAM in read-modify-write mode, so
// only the glyphs' dots take the text colour; a background bar, drawn first, erases
// what stood there. Positions are a byte column and the dot row of the text's top.
//
// put_text and put_small_text copy their buffers row by row and do not stop at the
// screen's right edge: a caller keeps its text inside byte column 79.

namespace display {

constexpr int NO_BACKGROUND = -1;

// Bold face, 16 rows: 8 dots a single-byte character, 16 a double-byte one, at most 40
// characters in a line of 40 bytes; a character that would not fit in the line ends
// the text. With a background colour, a bar background_width bytes wide goes first.
void put_text(int colour, int column, int row, const char* text, int background = NO_BACKGROUND,
              int background_width = 0);

// The message line (dots 8-631, rows 20-35): cleared to colour 1, then the text in the
// narrow face, 6 dots a single-byte and 12 a double-byte character, at most 255
// characters; a character that would pass dot 631 ends the text.
void put_message(int colour, const char* text);

// 8 rows, each from two glyph rows: at most 10 characters, every byte a character of
// its own. With a background width, a bar of colour 1 goes first.
void put_small_text(int colour, int column, int row, const char* text, int background_width = NO_BACKGROUND);

}  // namespace display
