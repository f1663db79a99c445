// The committed ANK font table: its label and the Shinonome 8 x 16 glyphs it was made
// from (a table left behind by a change of the generator or the font shows here).
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

#include "display/ank_font.h"
#include "machine/pc98/pcf_font.h"

namespace display {
namespace {

TEST(AnkFont, StandsBehindItsLabel) {
  EXPECT_EQ(std::memcmp(ank_font.label, "ANK FONT", 8), 0);
  EXPECT_EQ(offsetof(AnkFont, glyphs), 8u);
  EXPECT_EQ(sizeof ank_font.glyphs, 4096u);
}

TEST(AnkFont, HoldsTheShinonomeGlyphsAndBlanksForCodesTheFontLacks) {
  const auto font = machine::pc98::load_pcf("/usr/share/fonts/X11/misc/shnm8x16r.pcf.gz");
  ASSERT_TRUE(font);
  int glyphs_with_dots = 0;
  for (int code = 0; code < 256; ++code) {
    const auto cell = font->cell16(uint16_t(code));
    bool any = false;
    for (int r = 0; r < 16; ++r) {
      const uint8_t expected = cell ? uint8_t((*cell)[r] >> 8) : 0;
      EXPECT_EQ(ank_font.glyphs[code][r], expected) << code << " row " << r;
      any |= expected != 0;
    }
    glyphs_with_dots += any;
  }
  // ASCII and the half-width katakana at least.
  EXPECT_GE(glyphs_with_dots, 94 + 63);
}

}  // namespace
}  // namespace display
