/*
 * Fills the one shared glyph_buffer with a character's 16 rows, either copied from the ANK font in
 * memory or read byte by byte through the CG ROM ports. Each fetch overwrites the last one, so a
 * caller must use the rows before it asks for the next character.
 */
#include "display/glyph.h"

#include "display/ank_font.h"
#include "runtime/cpu.h"

namespace display {
namespace {

constexpr uint8_t CG_DOT_ACCESS = 0x0B;
constexpr uint8_t CG_CODE_ACCESS = 0x0A;
constexpr uint8_t CG_LEFT_HALF = 0x20;

struct JisCode {
  uint8_t first, second;
};

// The standard Shift-JIS to JIS X 0208 rule, seven bits kept of each byte.
JisCode jis_from_sjis(uint8_t lead, uint8_t trail) {
  int first = lead <= 0x9F ? 2 * lead - 0xE1 : 2 * lead - 0x161;
  // Each first byte covers two lead/trail halves: 82h A0h gives 23h, raised to 24h by the high
  // trail, and second byte 22h.
  if (trail >= 0x9F) ++first;
  int second = trail < 0x7F ? trail - 0x1F : trail < 0x9F ? trail - 0x20 : trail - 0x7E;
  return {uint8_t(first & 0x7F), uint8_t(second & 0x7F)};
}

}  // namespace

GlyphBuffer glyph_buffer;

void ank_glyph(uint8_t code) {
  for (int r = 0; r < GLYPH_ROWS; ++r) {
    glyph_buffer.rows[r][0] = ank_font.glyphs[code][r];
    glyph_buffer.rows[r][1] = 0;
  }
}

void kanji_glyph(uint8_t lead, uint8_t trail) {
  const JisCode jis = jis_from_sjis(lead, trail);
  runtime::out8(PORT_MODE_FLIP_FLOP_1, CG_DOT_ACCESS);
  runtime::out8(PORT_CG_CODE_SECOND, jis.second);
  runtime::out8(PORT_CG_CODE_FIRST, uint8_t(jis.first - 0x20));
  for (int n = 0; n < GLYPH_ROWS; ++n) {
    runtime::out8(PORT_CG_LINE, uint8_t(n | CG_LEFT_HALF));
    glyph_buffer.rows[n][0] = runtime::in8(PORT_CG_PATTERN);
    runtime::out8(PORT_CG_LINE, uint8_t(n));
    glyph_buffer.rows[n][1] = runtime::in8(PORT_CG_PATTERN);
  }
  runtime::out8(PORT_MODE_FLIP_FLOP_1, CG_CODE_ACCESS);
}

}  // namespace display
