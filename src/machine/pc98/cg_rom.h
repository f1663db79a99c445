#pragma once
// The character-generator ROM window (ports 68h, A1h, A3h, A5h, A9h), serving glyphs
// from the Shinonome 16-dot fonts.

#include <array>
#include <cstdint>
#include <string>

#include "machine/core/io_bus.h"

namespace machine::pc98 {

class CgRom {
 public:
  CgRom(IoBus& io, const std::string& font_dir);

  // 16 rows of an 8x16 half-width glyph, top first, bit 7 the leftmost dot.
  std::array<uint8_t, 16> ank_glyph(uint8_t code) const;
  // 16 rows of a 16x16 JIS X 0208 glyph (row-cell code, e.g. 3441h), bit 15 leftmost.
  std::array<uint16_t, 16> kanji_glyph(uint16_t jis) const;
};

}  // namespace machine::pc98
