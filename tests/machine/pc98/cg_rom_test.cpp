// The character-generator window: kanji and half-width glyphs read through the ports
// equal the Shinonome fonts' glyphs; codes the fonts lack, a missing font folder and
// code-access mode read blank.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "machine/machine.h"
#include "machine/pc98/cg_fonts.h"
#include "machine/pc98/cg_rom.h"
#include "machine/pc98/pcf_font.h"
#include "runtime/cpu.h"
#include "support/run_on.h"

namespace machine::pc98 {
namespace {

// Compares two ways to the same glyph: what a program reads from the character-generator ports,
// and what the PCF file holds when it is decoded directly. The port tests use a machine with the
// default configuration and need the Shinonome fonts in this folder. The font tests point font_dir
// at temporary folders instead, to see what broken files give and when a table that was already
// read is made again.
const std::string FONT_DIR = "/usr/share/fonts/X11/misc";

// One glyph of 16 rows, split into the two 8-dot halves the ports deliver. It starts as all zeros,
// which is also what a blank glyph reads as.
struct PortGlyph {
  std::array<uint8_t, 16> left{};
  std::array<uint8_t, 16> right{};
};

// What a program reads for JIS (first, second) in dot-access mode.
PortGlyph read_through_ports(Machine& m, uint8_t first_minus_20h, uint8_t second, bool dot_access = true) {
  PortGlyph g;
  test_support::run_on(m, [&] {
    if (dot_access) runtime::out8(0x68, 0x0B);
    // The code stays selected for all rows: for 3441h port A1h takes 41h and port A3h takes 14h.
    runtime::out8(0xA1, second);
    runtime::out8(0xA3, first_minus_20h);
    for (uint8_t row = 0; row < 16; ++row) {
      // The low four bits are the row and bit 5 picks the left half: row 3 is 23h on the left and
      // 03h on the right.
      runtime::out8(0xA5, uint8_t(row | 0x20));
      g.left[row] = runtime::in8(0xA9);
      runtime::out8(0xA5, row);
      g.right[row] = runtime::in8(0xA9);
    }
    // Back to code access, so that a later call with dot_access false does not inherit dot access
    // from this one.
    runtime::out8(0x68, 0x0A);
  });
  return g;
}

// Decodes the file on every call. A missing font or code gives a blank cell, so a test that
// compares with it must also check that the glyph is not blank, or two blanks would pass as equal.
GlyphCell font_glyph(const std::string& file, uint16_t code) {
  std::optional<PcfFont> font = load_pcf(FONT_DIR + "/" + file);
  EXPECT_TRUE(font) << file;
  return font ? font->cell16(code).value_or(GlyphCell{}) : GlyphCell{};
}

bool blank(const PortGlyph& g) { return g.left == std::array<uint8_t, 16>{} && g.right == std::array<uint8_t, 16>{}; }

TEST(CgRomPorts, KanjiHalvesEqualTheFontsGlyph) {
  Machine m({});
  GlyphCell kan = font_glyph("shnmk16.pcf.gz", 0x3441);  // 漢
  ASSERT_NE(kan, GlyphCell{});
  PortGlyph g = read_through_ports(m, 0x34 - 0x20, 0x41);
  for (size_t row = 0; row < 16; ++row) {
    EXPECT_EQ(g.left[row], kan[row] >> 8) << "row " << row;
    EXPECT_EQ(g.right[row], kan[row] & 0xFF) << "row " << row;
  }
  EXPECT_EQ(m.cg_rom().kanji_glyph(0x3441), kan);
}

TEST(CgRomPorts, HalfWidthCodesGiveTheAnkGlyphInEitherHalf) {
  Machine m({});
  for (uint8_t code : {uint8_t('A'), uint8_t(0xB1)}) {
    GlyphCell font = font_glyph("shnm8x16r.pcf.gz", code);
    // A half-width code goes to port A3h as it is, without 20h taken off, and zero in port A1h
    // marks it as half-width.
    PortGlyph g = read_through_ports(m, code, 0x00);
    std::array<uint8_t, 16> expected{};
    // An 8-dot glyph sits in the high byte of the 16-dot cell.
    for (size_t row = 0; row < 16; ++row) expected[row] = uint8_t(font[row] >> 8);
    ASSERT_NE(expected, (std::array<uint8_t, 16>{}));
    EXPECT_EQ(g.left, expected) << int(code);
    EXPECT_EQ(g.right, expected) << int(code);
    EXPECT_EQ(m.cg_rom().ank_glyph(code), expected);
  }
}

TEST(CgRomPorts, CodesTheFontsLackReadBlank) {
  Machine m({});
  // 2Fh - 20h = 15 gives the row. In the same way 7Fh gives 95, one past the 94 rows and cells of
  // JIS.
  EXPECT_TRUE(blank(read_through_ports(m, 0x2F - 0x20, 0x21))) << "JIS row 15 is unassigned";
  EXPECT_TRUE(blank(read_through_ports(m, 0x7F - 0x20, 0x21))) << "past the last JIS row";
  EXPECT_TRUE(blank(read_through_ports(m, 0x34 - 0x20, 0x7F))) << "past the last JIS cell";
  EXPECT_TRUE(blank(read_through_ports(m, 0x80, 0x00))) << "half-width 80h is not in the font";
  EXPECT_EQ(m.cg_rom().kanji_glyph(0x0041), GlyphCell{});
}

TEST(CgRomPorts, CodeAccessModeDoesNotReachTheGlyphs) {
  Machine m({});
  EXPECT_TRUE(blank(read_through_ports(m, 0x34 - 0x20, 0x41, false)));
  // The same code on the same machine does read a glyph, so the blank above comes from the mode.
  EXPECT_FALSE(blank(read_through_ports(m, 0x34 - 0x20, 0x41, true)));
}

TEST(CgRomFonts, AMissingOrDamagedFontFolderGivesBlankGlyphs) {
  // The process number keeps test runs at the same time out of each other's folders.
  std::filesystem::path damaged = std::filesystem::temp_directory_path() / ("hervo_cg_" + std::to_string(::getpid()));
  std::filesystem::create_directories(damaged);
  {
    std::ifstream in(FONT_DIR + "/shnmk16.pcf.gz", std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), {}};
    // Half of the compressed file: it starts like a real font and breaks off in the middle.
    std::ofstream(damaged / "shnmk16.pcf.gz", std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    std::ofstream(damaged / "shnm8x16r.pcf.gz", std::ios::binary) << "not a font";
  }
  for (const std::string& dir : {std::string("/nonexistent/fonts"), damaged.string()}) {
    MachineConfig config;
    config.font_dir = dir;
    Machine m(config);
    EXPECT_TRUE(blank(read_through_ports(m, 0x34 - 0x20, 0x41))) << dir;
    EXPECT_TRUE(blank(read_through_ports(m, 'A', 0x00))) << dir;
    EXPECT_EQ(m.cg_rom().ank_glyph('A'), (std::array<uint8_t, 16>{})) << dir;
  }
  std::filesystem::remove_all(damaged);
}

// The tables are made once for the same files, and again for a file that changed.
TEST(CgRomFonts, MachinesShareTheFontsReadUntilAFileChanges) {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("hervo_cg_shared_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::filesystem::copy_file(FONT_DIR + "/shnm8x16r.pcf.gz", dir / "shnm8x16r.pcf.gz");
  load_cg_fonts_ahead(dir.string());
  std::shared_ptr<const AnkTable> first = ank_table(dir.string());
  // Compares the pointers, so the second call must return the very same table, not an equal copy.
  EXPECT_EQ(ank_table(dir.string()), first);
  MachineConfig config;
  config.font_dir = dir.string();
  EXPECT_EQ(Machine(config).cg_rom().ank_glyph('A'), (*first)['A']);
  // Without a visible glyph here, the blank one after the change would prove nothing.
  ASSERT_NE((*first)['A'], (std::array<uint8_t, 16>{}));

  // The temporary stream closes at the end of the statement, so the new content is on disk before
  // the next machine looks. The path stays the same; only the file differs.
  std::ofstream(dir / "shnm8x16r.pcf.gz", std::ios::binary | std::ios::trunc) << "not a font";
  EXPECT_EQ(Machine(config).cg_rom().ank_glyph('A'), (std::array<uint8_t, 16>{}));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace machine::pc98
