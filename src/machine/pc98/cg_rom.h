#pragma once
// The character-generator ROM window, serving glyphs from the Shinonome 16-dot fonts:
// <font_dir>/shnmk16.pcf.gz for JIS X 0208 (16 x 16, encoded by the JIS row-cell code)
// and <font_dir>/shnm8x16r.pcf.gz for the 8 x 16 half-width set (JIS X 0201). A code
// the font lacks, or a font that is missing or damaged, reads as blank dots. The fonts
// are read on first use, or taken as read already in the process (cg_fonts.h).
//
// Ports (all 8-bit)
//   68h  w   mode flip-flop 1: 0Ah code access, 0Bh dot access (other flip-flops ignored)
//   A1h  w   second JIS byte, 21h-7Eh; 00h: a half-width glyph, its code in A3h
//   A3h  w   first JIS byte - 20h (or the half-width code)
//   A5h  w   --5- 3210  bits 0-3 the glyph row 0-15; bit 5 = 1 left half, 0 right half
//   A9h  r   the selected row's byte of the selected half (bit 7 the leftmost dot);
//            a half-width glyph gives its 8 dots in either half. Only dot-access mode
//            reaches the ROM: in code-access mode the CRTC owns it and A9h reads 00h.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "machine/core/io_bus.h"
#include "machine/pc98/cg_fonts.h"

namespace machine::pc98 {

class CgRom {
 public:
  CgRom(IoBus& io, const std::string& font_dir);

  // 16 rows of an 8x16 half-width glyph, top first, bit 7 the leftmost dot.
  std::array<uint8_t, 16> ank_glyph(uint8_t code) const;
  // 16 rows of a 16x16 JIS X 0208 glyph (row-cell code, e.g. 3441h), bit 15 leftmost.
  std::array<uint16_t, 16> kanji_glyph(uint16_t jis) const;

 private:
  const AnkTable& ank() const;
  const KanjiTable& kanji() const;
  uint8_t read_dots() const;

  std::string font_dir_;
  mutable std::shared_ptr<const AnkTable> ank_;
  mutable std::shared_ptr<const KanjiTable> kanji_;

  bool dot_access_ = false;
  uint8_t code_low_ = 0;   // A1h
  uint8_t code_high_ = 0;  // A3h
  uint8_t line_ = 0;       // A5h
};

}  // namespace machine::pc98
