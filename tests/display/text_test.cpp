// The three text faces: glyphs from the ANK font and the CG ROM, the bold, narrow and
// small faces, the limits of each line, and the Shift-JIS helpers.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>

#include "display/ank_font.h"
#include "display/glyph.h"
#include "display/graphics.h"
#include "display/sjis.h"
#include "display/text.h"
#include "machine/pc98/cg_rom.h"
#include "support/screen.h"

namespace display {
namespace {

using test_support::ScreenTest;

constexpr const char* KAN = "\x8A\xBF";  // 漢, JIS 3441h
constexpr uint16_t KAN_JIS = 0x3441;

// '#' for each set bit of the `width` leftmost dots of `bits` (bit 15 the leftmost).
std::string dots_of(uint16_t bits, int width) {
  std::string out;
  for (int i = 0; i < width; ++i) out += (bits & (0x8000 >> i)) ? '#' : '.';
  return out;
}

// Takes a row with its leftmost dot in bit 15. A dot there has nothing to its left, and the cast
// drops the bit shifted out.
uint16_t bold(uint16_t dots) { return uint16_t(dots | (dots << 1)); }

// Shift-JIS bytes of a JIS X 0208 code.
std::string sjis_of(uint16_t jis) {
  const int j1 = jis >> 8, j2 = jis & 0xFF;
  // Two JIS rows share a lead byte. The offset changes after row 5Eh to jump over A0h to DFh: 5Eh
  // gives 9Fh, 5Fh gives E0h.
  const int lead = ((j1 + 1) >> 1) + (j1 <= 0x5E ? 0x70 : 0xB0);
  // Odd rows take the lower trail bytes and skip 7Fh: 5Fh gives 7Eh, 60h gives 80h. Even rows go
  // on above them: for 3441h the trail is 41h + 7Eh = BFh, and the lead is 1Ah + 70h = 8Ah.
  const int trail = j2 + ((j1 & 1) ? (j2 >= 0x60 ? 0x20 : 0x1F) : 0x7E);
  return {char(lead), char(trail)};
}

class Text : public ScreenTest {
 protected:
  // Grey, then white text drawn on it: what the screens do.
  void write(const std::function<void()>& drawing) {
    draw([&] {
      graphics_setup();
      clear_graphics(COLOUR_BACKGROUND);
      // This follows the clear, which ends in tile-write mode: there the zero bits of a glyph
      // would take the text colour too, and a character would come out as a solid block.
      grcg_mode(GRCG_READ_MODIFY_WRITE);
      drawing();
    });
  }

  // A character with eight dots of a glyph row equal to `row_bits`: from the ANK font
  // if one has them, else either half of a kanji of the CG ROM.
  struct Probe {
    std::string text;
    int row;
    int half;  // 0 the left eight dots, 1 the right eight
  };
  // Returns the first match, searching the ANK codes 21h to DFh and then the kanji by JIS code.
  // The result is nullopt if no glyph has the row, so callers must check it first.
  std::optional<Probe> find_row(uint8_t row_bits) {
    for (int code = 0x21; code < 0xE0; ++code) {
      // A lead byte would be drawn as half of a double-byte character, not as its ANK glyph.
      if (is_sjis_lead(uint8_t(code))) continue;
      for (int r = 0; r < 16; ++r)
        if (ank_font.glyphs[code][r] == row_bits) return Probe{std::string(1, char(code)), r, 0};
    }
    for (int j1 = 0x21; j1 < 0x7F; ++j1)
      for (int j2 = 0x21; j2 < 0x7F; ++j2) {
        const auto glyph = machine.cg_rom().kanji_glyph(uint16_t(j1 << 8 | j2));
        // The shift is 8 for half 0 and 0 for half 1, and the cast keeps the low byte: a row of
        // 18F0h gives 18h, then F0h.
        for (int r = 0; r < 16; ++r)
          for (int half = 0; half < 2; ++half)
            if (uint8_t(glyph[r] >> (8 - 8 * half)) == row_bits) return Probe{sjis_of(uint16_t(j1 << 8 | j2)), r, half};
      }
    return std::nullopt;
  }
};

TEST_F(Text, EverySingleByteCodeIsItsAnkGlyphOneDotBolder) {
  for (int code = 1; code < 256; ++code) {
    if (is_sjis_lead(uint8_t(code))) continue;
    const char text[] = {char(code), '\0'};
    write([&] { put_text(COLOUR_WHITE, 10, 100, text); });
    for (int r = 0; r < 16; ++r) {
      const uint16_t glyph = uint16_t(ank_font.glyphs[code][r] << 8);
      ASSERT_EQ(dots(100 + r, 80, 88, COLOUR_WHITE), dots_of(bold(glyph), 8)) << code << " row " << r;
      // A dot in the glyph's leftmost column does not spill into the byte before.
      ASSERT_EQ(colour(79, 100 + r), COLOUR_BACKGROUND) << code;
    }
  }
}

TEST_F(Text, BoldFaceSetsTheDotLeftOfEachDot) {
  const auto probe = find_row(0x18);
  ASSERT_TRUE(probe);
  write([&] { put_text(COLOUR_WHITE, 10, 100, probe->text.c_str()); });
  // 18h has dots 3 and 4 set. The OR with itself shifted left by one adds dot 2 and changes
  // nothing else.
  EXPECT_EQ(dots(100 + probe->row, 80, 88, COLOUR_WHITE), "..###...");
}

TEST_F(Text, KanjiComeFromTheCgRomOneDotBolderAcrossBothHalves) {
  const auto glyph = machine.cg_rom().kanji_glyph(KAN_JIS);
  write([&] { put_text(COLOUR_WHITE, 10, 100, (std::string("A") + KAN).c_str()); });
  int set_rows = 0;
  for (int r = 0; r < 16; ++r) {
    // Bolding all 16 bits at once carries a dot at the start of the right half into the last dot
    // of the left half; two separate bytes would lose it.
    EXPECT_EQ(dots(100 + r, 88, 104, COLOUR_WHITE), dots_of(bold(glyph[r]), 16)) << r;
    set_rows += glyph[r] != 0;
  }
  // A blank glyph would match a blank screen, so more than half of the rows must hold dots.
  EXPECT_GT(set_rows, 8);
}

TEST_F(Text, KanjiGlyphConvertsShiftJisToTheJisCodeOfTheCgRom) {
  struct Pair {
    uint8_t lead, trail;
    uint16_t jis;
  };
  // The codes cover odd and even JIS rows, trail bytes on both sides of 7Fh, and both lead ranges:
  // E0h 40h is the first code of the second range, 5F21h.
  const Pair pairs[] = {{0x82, 0x61, 0x2342}, {0x82, 0xA0, 0x2422}, {0x83, 0x93, 0x2573}, {0x8A, 0xBF, 0x3441},
                        {0x8E, 0x9A, 0x3B7A}, {0xE0, 0x40, 0x5F21}, {0xEA, 0xA4, 0x7426}};
  for (const Pair& p : pairs) {
    GlyphBuffer read{};
    draw([&] {
      kanji_glyph(p.lead, p.trail);
      read = glyph_buffer;
    });
    const auto expected = machine.cg_rom().kanji_glyph(p.jis);
    for (int r = 0; r < 16; ++r) EXPECT_EQ(read.dots(r), expected[r]) << std::hex << p.jis << " row " << r;
  }
}

TEST_F(Text, FortyCharactersAreDrawnAndTheFortyFirstIsNot) {
  const std::string forty(40, 'W');
  write([&] {
    put_text(COLOUR_WHITE, 0, 100, forty.c_str());
    // The limit counts from the start column, not to the screen edge: from column 20 the forty
    // fill columns 20 to 59, and column 60 stays empty though the screen has 80.
    put_text(COLOUR_WHITE, 20, 200, (forty + "W").c_str());
  });
  auto cell_has_ink = [&](int column, int row) {
    for (int r = 0; r < 16; ++r)
      if (dots(row + r, 8 * column, 8 * column + 8, COLOUR_WHITE) != "........") return true;
    return false;
  };
  EXPECT_TRUE(cell_has_ink(39, 100));
  EXPECT_TRUE(cell_has_ink(59, 200));
  EXPECT_FALSE(cell_has_ink(60, 200));
}

TEST_F(Text, ADoubleByteTextIsCutBeforeTheCharacterThatWouldPassTheLine) {
  std::string twenty_kanji;
  for (int i = 0; i < 20; ++i) twenty_kanji += KAN;
  write([&] {
    put_text(COLOUR_WHITE, 20, 100, (twenty_kanji + "W").c_str());
    put_text(COLOUR_WHITE, 20, 200, ("W" + twenty_kanji).c_str());
  });
  const auto glyph = machine.cg_rom().kanji_glyph(KAN_JIS);
  for (int r = 0; r < 16; ++r) {
    // Twenty kanji fill the 40 bytes; the W after them is not drawn.
    EXPECT_EQ(dots(100 + r, 8 * 58, 8 * 60, COLOUR_WHITE), dots_of(bold(glyph[r]), 16)) << r;
    EXPECT_EQ(dots(100 + r, 8 * 60, 8 * 62, COLOUR_WHITE), std::string(16, '.')) << r;
    // After a W, nineteen kanji fit; the twentieth would need byte 40 and is not drawn.
    EXPECT_EQ(dots(200 + r, 8 * 57, 8 * 59, COLOUR_WHITE), dots_of(bold(glyph[r]), 16)) << r;
    // The twentieth kanji would start in column 59, the last of the forty, so that column stays
    // empty too: no half kanji is drawn.
    EXPECT_EQ(dots(200 + r, 8 * 59, 8 * 62, COLOUR_WHITE), std::string(24, '.')) << r;
  }
}

TEST_F(Text, ALoneLeadByteBeforeTheNulEndsTheText) {
  write([&] {
    put_text(COLOUR_WHITE, 10, 100, "W");
    put_message(COLOUR_WHITE, "W");
  });
  // Taken before the second write, which clears the page. The NUL must not be taken as a trail
  // byte, or reading would go on past the end of the string.
  const std::string text_alone = picture(0, 100, 640, 116), message_alone = picture(0, 20, 640, 36);
  write([&] {
    put_text(COLOUR_WHITE, 10, 100, "W\x8A");
    put_message(COLOUR_WHITE, "W\x8A");
  });
  EXPECT_EQ(picture(0, 100, 640, 116), text_alone);
  EXPECT_EQ(picture(0, 20, 640, 36), message_alone);
}

TEST_F(Text, BackgroundBarGoesUnderTheTextAndAWidthOfZeroDrawsNone) {
  write([&] {
    put_text(COLOUR_WHITE, 30, 100, "", COLOUR_BLACK, 0);
    put_text(COLOUR_WHITE, 30, 200, "", COLOUR_BLACK, 3);
    put_text(COLOUR_WHITE, 30, 300, "W", COLOUR_BLACK, 2);
  });
  for (int r = 0; r < 16; ++r) {
    EXPECT_EQ(dots(100 + r, 232, 280, COLOUR_BACKGROUND), std::string(48, '#')) << r;
    // Column 30 starts at dot 240: one grey column, then a bar of 3 x 8 = 24 dots, then grey
    // again. The text is empty, so the width of the bar comes from the argument and not from the
    // text.
    EXPECT_EQ(dots(200 + r, 232, 280, COLOUR_BLACK), "........" + std::string(24, '#') + std::string(16, '.')) << r;
    EXPECT_EQ(dots(300 + r, 240, 256, COLOUR_BACKGROUND), std::string(16, '.')) << r;
    const uint16_t glyph = uint16_t(ank_font.glyphs['W'][r] << 8);
    EXPECT_EQ(dots(300 + r, 240, 248, COLOUR_WHITE), dots_of(bold(glyph), 8)) << r;
  }
  EXPECT_EQ(dots(199, 232, 280, COLOUR_BACKGROUND), std::string(48, '#'));
  EXPECT_EQ(dots(216, 232, 280, COLOUR_BACKGROUND), std::string(48, '#'));
}

// 80h, A0h, DFh and FDh lie next to the lead ranges 81h to 9Fh and E0h to FCh; a range one code
// too wide would swallow the W as a trail byte.
TEST_F(Text, HalfWidthKatakanaAndTheOtherHighSingleBytesTakeOneByteEach) {
  // Each of these is one byte wide: the W behind it lands in the next byte column.
  for (const char* code : {"\xB1", "\xDF", "\x80", "\xA0", "\xFD", "\xFE", "\xFF"}) {
    write([&] { put_text(COLOUR_WHITE, 10, 100, (std::string(code) + "W").c_str()); });
    for (int r = 0; r < 16; ++r) {
      const uint16_t own = uint16_t(ank_font.glyphs[uint8_t(code[0])][r] << 8);
      const uint16_t w = uint16_t(ank_font.glyphs['W'][r] << 8);
      EXPECT_EQ(dots(100 + r, 80, 96, COLOUR_WHITE), dots_of(bold(own), 8) + dots_of(bold(w), 8))
          << int(uint8_t(code[0])) << " row " << r;
    }
  }
}

struct NarrowCase {
  uint8_t row_bits;
  const char* narrowed;
};

void PrintTo(const NarrowCase& c, std::ostream* os) { *os << "row " << int(c.row_bits); }

class NarrowFace : public Text, public testing::WithParamInterface<NarrowCase> {};

// Of four dots the first two stay and the last two merge into one: 50h starts with 0101, which
// becomes 011, and its 0000 becomes 000.
TEST_P(NarrowFace, TurnsEachFourDotsIntoThree) {
  const NarrowCase c = GetParam();
  const auto probe = find_row(c.row_bits);
  ASSERT_TRUE(probe) << "no glyph has the row " << int(c.row_bits);
  // Behind a space: the character's dots start at screen dot 8 + 6.
  write([&] { put_message(COLOUR_WHITE, (" " + probe->text).c_str()); });
  // Eight glyph dots take 6 on the screen in this face, so the right half of a kanji starts 6
  // further on.
  const int x = 14 + 6 * probe->half;
  EXPECT_EQ(dots(20 + probe->row, x, x + 6, COLOUR_WHITE), c.narrowed);
}

INSTANTIATE_TEST_SUITE_P(Cases, NarrowFace,
                         testing::Values(NarrowCase{0xF0, "###..."}, NarrowCase{0x0F, "...###"},
                                         NarrowCase{0x81, "#....#"}, NarrowCase{0x50, ".##..."}));

TEST_F(Text, MessageClearsItsLineAndDrawsNothingBeyondIt) {
  // The line is 624 dots, from 8 to 631: 52 kanji of 12 dots or 104 single bytes of 6. Both texts
  // have one character too many.
  std::string kanji_53, singles_105(105, 'W');
  for (int i = 0; i < 53; ++i) kanji_53 += KAN;
  for (const std::string& text : {kanji_53, singles_105}) {
    draw([&] {
      graphics_setup();
      clear_graphics(COLOUR_WHITE);
      grcg_mode(GRCG_READ_MODIFY_WRITE);
      put_message(COLOUR_RED, text.c_str());
    });
    int ink_near_the_end = 0;
    for (int y = 20; y < 36; ++y) {
      EXPECT_EQ(dots(y, 0, 8, COLOUR_WHITE), "########") << y;
      EXPECT_EQ(dots(y, 632, 640, COLOUR_WHITE), "########") << y;
      for (int x = 8; x < 632; ++x) ASSERT_TRUE(colour(x, y) == COLOUR_BACKGROUND || colour(x, y) == COLOUR_RED);
      for (int x = 620; x < 632; ++x) ink_near_the_end += colour(x, y) == COLOUR_RED;
    }
    // The 52nd kanji and the 104th W still fit and are drawn.
    EXPECT_GT(ink_near_the_end, 0) << text.size();
    EXPECT_EQ(dots(19, 0, 640, COLOUR_WHITE), std::string(640, '#'));
    EXPECT_EQ(dots(36, 0, 640, COLOUR_WHITE), std::string(640, '#'));
  }
}

TEST_F(Text, MessageKanjiAreNarrowedGroupByGroup) {
  const auto glyph = machine.cg_rom().kanji_glyph(KAN_JIS);
  write([&] { put_message(COLOUR_WHITE, KAN); });
  for (int r = 0; r < 16; ++r) {
    std::string expected;
    for (int group = 0; group < 4; ++group) {
      const std::string four = dots_of(uint16_t(glyph[r] << (4 * group)), 4);
      expected += four.substr(0, 2) + (four[2] == '#' || four[3] == '#' ? "#" : ".");
    }
    EXPECT_EQ(dots(20 + r, 8, 20, COLOUR_WHITE), expected) << r;
    EXPECT_EQ(dots(20 + r, 20, 40, COLOUR_WHITE), std::string(20, '.')) << r;
  }
}

TEST_F(Text, SmallFaceMergesEachPairOfGlyphRows) {
  write([&] { put_small_text(COLOUR_WHITE, 3, 300, "Ag\xB1#"); });
  const uint8_t codes[] = {'A', 'g', 0xB1, '#'};
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 8; ++k) {
      const auto& g = ank_font.glyphs[codes[i]];
      // Screen row k is the OR of glyph rows 2k and 2k + 1, so row 3 merges rows 6 and 7. This
      // face is not made bolder.
      const uint16_t merged = uint16_t((g[2 * k] | g[2 * k + 1]) << 8);
      EXPECT_EQ(dots(300 + k, 8 * (3 + i), 8 * (4 + i), COLOUR_WHITE), dots_of(merged, 8)) << i << " row " << k;
    }
  for (int x = 24; x < 56; ++x) EXPECT_EQ(colour(x, 308), COLOUR_BACKGROUND);
}

TEST_F(Text, SmallFaceTakesTenSingleBytesAndItsBarIsColourOne) {
  draw([] {
    graphics_setup();
    clear_graphics(COLOUR_BLACK);
    grcg_mode(GRCG_READ_MODIFY_WRITE);
    // Bar and text have separate widths: 7 columns from column 9 are dots 72 to 127, while ten
    // letters reach column 18. The page is black so that a bar of colour 1 shows.
    put_small_text(COLOUR_WHITE, 9, 70, "WWWWWWWWWWW", 7);
    put_small_text(COLOUR_WHITE, 40, 70, "\x8A\xBF");
  });
  for (int k = 0; k < 8; ++k) {
    EXPECT_EQ(dots(70 + k, 72, 128, COLOUR_BLACK), std::string(56, '.')) << k;
    // The eleventh W (byte column 19) is not drawn.
    EXPECT_EQ(dots(70 + k, 152, 160, COLOUR_BLACK), "########") << k;
    // A lead byte is just another code here: both bytes are drawn from the ANK font.
    const auto& g = ank_font.glyphs[0xBF];
    EXPECT_EQ(dots(70 + k, 328, 336, COLOUR_WHITE), dots_of(uint16_t((g[2 * k] | g[2 * k + 1]) << 8), 8)) << k;
  }
  EXPECT_EQ(dots(78, 72, 128, COLOUR_BLACK), std::string(56, '#'));
}

TEST(SjisLead, CoversTheTwoLeadRanges) {
  // The counter is an int, as a uint8_t would wrap before 256 and the loop would not end.
  for (int byte = 0; byte < 256; ++byte)
    EXPECT_EQ(is_sjis_lead(uint8_t(byte)), (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC)) << byte;
}

TEST(SjisUpper, CapitalisesSingleBytesAndLeavesDoubleBytesWhole) {
  struct Case {
    std::string text, upper;
  };
  const Case cases[] = {
      {"song_01.pdx", "SONG_01.PDX"},
      // Ｂ and Ｃ: trail bytes 61h and 62h are no lower-case letters here.
      {"\x82\x61\x82\x62x", "\x82\x61\x82\x62X"},
      {"ab\x82", "AB\x82"},
      {std::string(300, 'a'), std::string(256, 'A')},
  };
  for (const Case& c : cases) {
    std::string buffer = c.text;
    sjis_upper(buffer.data());
    // c_str() ends the comparison at the first NUL: of 300 letters 256 come back, so sjis_upper
    // cuts the text there in the buffer itself.
    EXPECT_EQ(std::string(buffer.c_str()), c.upper);
  }
}

}  // namespace
}  // namespace display
