#include "display/text.h"

#include <cstdint>
#include <cstring>

#include "display/glyph.h"
#include "display/graphics.h"
#include "display/sjis.h"
#include "display/vram.h"

namespace display {
namespace {

constexpr int LINE_BYTES = 40;
constexpr int LINE_MAX_CHARACTERS = 40;

constexpr int MESSAGE_TOP_ROW = 20;
constexpr int MESSAGE_FIRST_COLUMN = 1;
constexpr int MESSAGE_WIDTH_BYTES = 78;
constexpr int MESSAGE_DOTS = 624;  // dots 8-631, the inside of the message well
constexpr int MESSAGE_MAX_CHARACTERS = 255;
constexpr int NARROW_DOTS_PER_BYTE = 6;

constexpr int SMALL_ROWS = 8;
constexpr int SMALL_MAX_CHARACTERS = 10;

uint8_t line_buffer[GLYPH_ROWS][LINE_BYTES];
uint8_t message_buffer[GLYPH_ROWS][BYTES_PER_ROW];
uint8_t small_buffer[SMALL_ROWS][SMALL_MAX_CHARACTERS];

uint16_t text_offset(int column, int row) { return uint16_t(row * BYTES_PER_ROW + column); }

// Bytes of the character at `s`: 1 or 2, or 0 where the text ends. A lead byte right
// before the NUL has no trail byte: the text ends there and it is not drawn.
int character_bytes(const uint8_t* s) {
  if (s[0] == 0) return 0;
  if (!is_sjis_lead(s[0])) return 1;
  return s[1] == 0 ? 0 : 2;
}

void fetch_glyph(const uint8_t* s, int bytes) {
  if (bytes == 2)
    kanji_glyph(s[0], s[1]);
  else
    ank_glyph(s[0]);
}

// Four dots to three: the first, the second, and the third ORed with the fourth. The
// groups are taken from the left of `dots` (bit 15 the leftmost); the result holds
// three bits a group, right-aligned.
uint32_t narrow(uint16_t dots, int groups) {
  uint32_t out = 0;
  for (int g = 0; g < groups; ++g) {
    const unsigned four = (dots >> (12 - 4 * g)) & 0xF;
    out = (out << 3) | ((four >> 2) << 1) | ((four | (four >> 1)) & 1);
  }
  return out;
}

// ORs the `width` right-aligned bits of `bits` into a buffer row, the first at dot `x`.
void or_dots(uint8_t* row, int row_bytes, int x, uint32_t bits, int width) {
  const uint32_t window = bits << (24 - width - x % 8);
  for (int i = 0; i < 3 && x / 8 + i < row_bytes; ++i) row[x / 8 + i] |= uint8_t(window >> (16 - 8 * i));
}

}  // namespace

void put_text(int colour, int column, int row, const char* text, int background, int background_width) {
  const uint16_t offset = text_offset(column, row);
  std::memset(line_buffer, 0, sizeof line_buffer);
  const uint8_t* s = reinterpret_cast<const uint8_t*>(text);
  int p = 0;
  for (int count = 0; count < LINE_MAX_CHARACTERS; ++count) {
    const int bytes = character_bytes(s);
    if (bytes == 0 || p + bytes > LINE_BYTES) break;
    fetch_glyph(s, bytes);
    // Every dot also sets the dot to its left: one dot bolder, and a dot in a glyph's
    // leftmost column does not spill into the character before.
    for (int r = 0; r < GLYPH_ROWS; ++r) {
      const uint16_t dots = glyph_buffer.dots(r);
      const uint16_t bold = uint16_t(dots | (dots << 1));
      line_buffer[r][p] = uint8_t(bold >> 8);
      if (bytes == 2) line_buffer[r][p + 1] = uint8_t(bold);
    }
    p += bytes;
    s += bytes;
  }
  if (background >= 0) {
    grcg_color(background);
    vram_fill(offset, background_width, GLYPH_ROWS, 0xFF);
  }
  grcg_color(colour);
  vram_copy(offset, &line_buffer[0][0], LINE_BYTES, GLYPH_ROWS);
}

void put_message(int colour, const char* text) {
  grcg_color(COLOUR_BACKGROUND);
  vram_fill(text_offset(MESSAGE_FIRST_COLUMN, MESSAGE_TOP_ROW), MESSAGE_WIDTH_BYTES, GLYPH_ROWS, 0xFF);
  std::memset(message_buffer, 0, sizeof message_buffer);
  const uint8_t* s = reinterpret_cast<const uint8_t*>(text);
  int d = 0;
  for (int count = 0; count < MESSAGE_MAX_CHARACTERS; ++count) {
    const int bytes = character_bytes(s);
    const int width = NARROW_DOTS_PER_BYTE * bytes;
    if (bytes == 0 || d + width > MESSAGE_DOTS) break;
    fetch_glyph(s, bytes);
    for (int r = 0; r < GLYPH_ROWS; ++r)
      or_dots(message_buffer[r], BYTES_PER_ROW, 8 * MESSAGE_FIRST_COLUMN + d, narrow(glyph_buffer.dots(r), 2 * bytes),
              width);
    d += width;
    s += bytes;
  }
  grcg_color(colour);
  vram_copy(text_offset(0, MESSAGE_TOP_ROW), &message_buffer[0][0], BYTES_PER_ROW, GLYPH_ROWS);
}

void put_small_text(int colour, int column, int row, const char* text, int background_width) {
  const uint16_t offset = text_offset(column, row);
  if (background_width >= 0) {
    grcg_color(COLOUR_BACKGROUND);
    vram_fill(offset, background_width, SMALL_ROWS, 0xFF);
  }
  std::memset(small_buffer, 0, sizeof small_buffer);
  for (int i = 0; i < SMALL_MAX_CHARACTERS && text[i] != '\0'; ++i) {
    ank_glyph(uint8_t(text[i]));
    for (int k = 0; k < SMALL_ROWS; ++k)
      small_buffer[k][i] = uint8_t(glyph_buffer.rows[2 * k][0] | glyph_buffer.rows[2 * k + 1][0]);
  }
  grcg_color(colour);
  vram_copy(offset, &small_buffer[0][0], SMALL_MAX_CHARACTERS, SMALL_ROWS);
}

}  // namespace display
