// The text layer of the screenshot: which cells show, their colour, reverse and
// underline, and two-cell characters from the kanji glyphs.
#include <gtest/gtest.h>

#include "host/screen_image.h"
#include "machine/pc98/cg_rom.h"

namespace host {
namespace {

using Rgb = std::array<uint8_t, 3>;

class TextLayer : public testing::Test {
 protected:
  void put_cell(int column, int row, uint16_t code, uint8_t attribute) {
    uint32_t offset = uint32_t(row * 80 + column) * 2;
    m.memory().write8(0xA0000 + offset, uint8_t(code));
    m.memory().write8(0xA0000 + offset + 1, uint8_t(code >> 8));
    m.memory().write8(0xA2000 + offset, attribute);
  }

  // Expects the cell's 8x16 dots to be `colour` where `rows` has a bit and black elsewhere.
  void expect_cell(const std::vector<uint8_t>& rgb, int column, int row, const std::array<uint8_t, 16>& rows,
                   Rgb colour) {
    for (int r = 0; r < 16; ++r) {
      for (int x = 0; x < 8; ++x) {
        const uint8_t* dot = &rgb[(size_t(row * 16 + r) * SCREEN_WIDTH + size_t(column * 8 + x)) * 3];
        Rgb want = (rows[r] & (0x80 >> x)) ? colour : Rgb{0, 0, 0};
        ASSERT_EQ((Rgb{dot[0], dot[1], dot[2]}), want) << "cell " << column << "," << row << " dot " << x << "," << r;
      }
    }
  }

  machine::Machine m{{}};
};

TEST_F(TextLayer, SingleByteCellsFollowTheirAttribute) {
  std::array<uint8_t, 16> a = m.cg_rom().ank_glyph('A');
  std::array<uint8_t, 16> reversed, underlined = a, nothing{};
  for (int r = 0; r < 16; ++r) reversed[r] = uint8_t(~a[r]);
  underlined[15] = 0xFF;
  put_cell(0, 0, 'A', 0xE1);  // white
  put_cell(1, 0, 'A', 0xE0);  // not visible
  put_cell(2, 0, 'A', 0x45);  // red, reversed
  put_cell(3, 0, 'A', 0x29);  // blue, underlined
  put_cell(4, 0, 'A', 0xC1);  // yellow (red + green)
  std::vector<uint8_t> rgb = render_screen(m);
  expect_cell(rgb, 0, 0, a, {255, 255, 255});
  expect_cell(rgb, 1, 0, nothing, {0, 0, 0});
  expect_cell(rgb, 2, 0, reversed, {255, 0, 0});
  expect_cell(rgb, 3, 0, underlined, {0, 0, 255});
  expect_cell(rgb, 4, 0, a, {255, 255, 0});
}

TEST_F(TextLayer, ATwoByteCharacterTakesItsHalvesFromTheKanjiGlyph) {
  // 漢 (JIS 3441h): low byte 34h - 20h, high byte 41h; the right cell has bit 7 set.
  put_cell(10, 2, 0x4114, 0x81);
  put_cell(11, 2, 0x4194, 0x81);
  std::array<uint16_t, 16> glyph = m.cg_rom().kanji_glyph(0x3441);
  std::array<uint8_t, 16> left, right;
  for (int r = 0; r < 16; ++r) {
    left[r] = uint8_t(glyph[r] >> 8);
    right[r] = uint8_t(glyph[r]);
  }
  std::vector<uint8_t> rgb = render_screen(m);
  expect_cell(rgb, 10, 2, left, {0, 255, 0});
  expect_cell(rgb, 11, 2, right, {0, 255, 0});
}

}  // namespace
}  // namespace host
