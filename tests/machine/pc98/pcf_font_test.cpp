// The PCF reader: every byte order, bit order, padding and metrics layout decodes to
// the same dots; the Shinonome fonts decode to their glyphs; damaged files give no font.
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "machine/pc98/pcf_font.h"

namespace machine::pc98 {
namespace {

namespace fs = std::filesystem;

// Builds small PCF fonts in memory and checks that the reader gives back the dots they were made
// from. encode_bitmaps turns GLYPHS into bytes for one Layout, build_pcf wraps them in tables and
// a directory, and cell_from draws the expected cell straight from the same pictures. The damage
// tests cut or alter such a file, and the PcfFiles fixture puts files on disk for load_pcf. The
// tests that read from this directory need the Shinonome fonts installed there and fail without
// them.
const std::string FONT_DIR = "/usr/share/fonts/X11/misc";

// Rows of '#' (set) and '.' (clear) dots, left to right.
using Picture = std::vector<std::string>;

// Bit 15 is the leftmost dot, so a '#' at x = 0 with left = 1 sets 0x4000 in row top. Nothing is
// clipped: the caller keeps the picture inside the cell.
GlyphCell cell_from(const Picture& rows, int top, int left) {
  GlyphCell cell{};
  for (size_t r = 0; r < rows.size(); ++r)
    for (size_t x = 0; x < rows[r].size(); ++x)
      if (rows[r][x] == '#') cell[top + r] = uint16_t(cell[top + r] | (0x8000 >> (left + int(x))));
  return cell;
}

// The picture has to agree with the metrics: ascent + descent rows, each right minus left bearing
// dots long. The first glyph has 3 + 0 rows of 12 - 1 = 11 dots.
struct TestGlyph {
  uint16_t encoding;
  PcfMetrics metrics;
  Picture rows;
};

// An 11-dot glyph (two bytes a row, so padding and scan units matter) and a 16 x 16 one.
const std::vector<TestGlyph> GLYPHS = {
    {0x0041, {1, 12, 13, 3, 0}, {"#.#.#.#.#.#", ".#########.", "##.......##"}},
    {0x2121, {0, 16, 16, 12, 4}, {"#..............#", ".#............#.", "..#..........#..", "...#........#...",
                                  "....#......#....", ".....#....#.....", "......#..#......", ".......##.......",
                                  ".......##.......", "......#..#......", ".....#....#.....", "....#......#....",
                                  "...#........#...", "..#..........#..", ".#............#.", "################"}},
};

// One way of storing the same font. unit_index must not exceed pad_index, because encode_bitmaps
// reads whole scan units and a row has to end on a unit boundary.
struct Layout {
  bool msb_byte;
  bool msb_bit;
  int pad_index;   // rows padded to 1 << pad_index bytes
  int unit_index;  // scan unit of 1 << unit_index bytes
  bool compressed_metrics;
};

// GoogleTest finds this by argument-dependent lookup and uses it to describe the layout of a
// failing case.
void PrintTo(const Layout& l, std::ostream* os) {
  *os << (l.msb_byte ? "MSByte" : "LSByte") << (l.msb_bit ? " MSBit" : " LSBit") << " pad " << (1 << l.pad_index)
      << " unit " << (1 << l.unit_index) << (l.compressed_metrics ? " compressed" : " full") << " metrics";
}

class Writer {
 public:
  explicit Writer(bool big_endian) : big_endian_(big_endian) {}
  // Writes the low `bytes` bytes of value: put(0x0102, 2) gives 01 02 when big-endian and 02 01
  // otherwise.
  void put(uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
      int shift = big_endian_ ? 8 * (bytes - 1 - i) : 8 * i;
      out.push_back(uint8_t(value >> shift));
    }
  }
  void align4() {
    while (out.size() % 4) out.push_back(0);
  }
  std::vector<uint8_t> out;

 private:
  bool big_endian_;
};

// The bitmap data as the X11 documents describe it: each scan unit is a number stored
// in the byte order; dot k of the unit is bit (8u - 1 - k) of it when the most
// significant bit comes first, else bit k.
std::vector<uint8_t> encode_bitmaps(const Layout& l, std::vector<uint32_t>* offsets) {
  // One entry per dot, padding included, for all glyphs in a row; bytes are formed only
  // afterwards.
  std::vector<bool> dots;
  size_t pad_dots = size_t(8) << l.pad_index;
  for (const TestGlyph& g : GLYPHS) {
    // Rows are padded to whole bytes, so the division by 8 is exact.
    if (offsets) offsets->push_back(uint32_t(dots.size() / 8));
    for (const std::string& row : g.rows) {
      // Rounds up to the padding: 11 dots become 16 with one-byte padding and 32 with four-byte
      // padding.
      size_t width = (row.size() + pad_dots - 1) / pad_dots * pad_dots;
      for (size_t x = 0; x < width; ++x) dots.push_back(x < row.size() && row[x] == '#');
    }
  }
  size_t unit_dots = size_t(8) << l.unit_index;
  Writer w(l.msb_byte);
  for (size_t at = 0; at < dots.size(); at += unit_dots) {
    uint64_t value = 0;
    // With a one-byte unit, the dots #.#.#.#. give 0xAA when the most significant bit comes first
    // and 0x55 otherwise.
    for (size_t k = 0; k < unit_dots; ++k)
      if (dots[at + k]) value |= uint64_t{1} << (l.msb_bit ? unit_dots - 1 - k : k);
    w.put(value, int(unit_dots / 8));
  }
  return w.out;
}

// Returns a complete file with properties, metrics, bitmaps and encodings. font_ascent goes only
// into the FONT_ASCENT property; the glyph metrics stay as they are.
std::vector<uint8_t> build_pcf(const Layout& l, int32_t font_ascent = 12) {
  // Bits 0-1 hold the padding, bit 2 the byte order, bit 3 the bit order and bits 4-5 the scan
  // unit. LSByte, MSBit with padding and unit index 2 gives 2 | 8 | 20h = 2Ah.
  uint32_t format = uint32_t(l.pad_index) | (l.msb_byte ? 4u : 0u) | (l.msb_bit ? 8u : 0u) | (uint32_t(l.unit_index) << 4);
  // Starts a table with its format word, which is least significant byte first in every layout; a
  // reader needs it to learn the byte order of the rest.
  auto table = [&](uint32_t layout) {
    Writer w(l.msb_byte);
    Writer head(false);
    head.put(format | layout, 4);
    w.out = head.out;
    return w;
  };

  Writer props = table(0);
  // The length is given because the text contains zero bytes and would otherwise end at the first
  // one. The names start at 0, 12 and 25, the value TEST at 42.
  std::string pool = std::string("FONT_ASCENT\0FONT_DESCENT\0CHARSET_REGISTRY\0TEST\0", 47);
  props.put(3, 4);
  // Each property is a name offset, a one-byte string flag and a value, nine bytes together. With
  // the flag set, the value is an offset into the pool.
  props.put(0, 4), props.put(0, 1), props.put(uint32_t(font_ascent), 4);
  props.put(12, 4), props.put(0, 1), props.put(4, 4);
  props.put(25, 4), props.put(1, 1), props.put(42, 4);
  // 3 x 9 = 27 bytes, so one more makes 28.
  props.put(0, 1);  // pad the three entries to a multiple of four
  props.put(pool.size(), 4);
  for (char c : pool) props.put(uint8_t(c), 1);

  Writer metrics = table(l.compressed_metrics ? 0x100 : 0);
  metrics.put(GLYPHS.size(), l.compressed_metrics ? 2 : 4);
  for (const TestGlyph& g : GLYPHS) {
    const PcfMetrics& m = g.metrics;
    // Compressed metrics are single bytes biased by 80h, so a bearing of 1 is stored as 81h; full
    // ones are 16-bit numbers.
    for (int v : {m.left_bearing, m.right_bearing, m.width, m.ascent, m.descent})
      metrics.put(l.compressed_metrics ? uint64_t(v + 0x80) : uint64_t(uint16_t(v)), l.compressed_metrics ? 1 : 2);
    // A full entry ends with a sixth 16-bit field, the attributes, which compressed entries lack.
    if (!l.compressed_metrics) metrics.put(0, 2);
  }

  Writer bitmaps = table(0);
  std::vector<uint32_t> offsets;
  std::vector<uint8_t> data = encode_bitmaps(l, &offsets);
  bitmaps.put(GLYPHS.size(), 4);
  for (uint32_t o : offsets) bitmaps.put(o, 4);
  // The table lists the data size for each of the four paddings. The unit does not affect the
  // size, and index 0 fits every padding.
  for (int pad = 0; pad < 4; ++pad) bitmaps.put(encode_bitmaps({l.msb_byte, l.msb_bit, pad, 0, false}, nullptr).size(), 4);
  bitmaps.out.insert(bitmaps.out.end(), data.begin(), data.end());

  Writer encodings = table(0);
  // The range of the low byte, then of the high byte, then the default character.
  encodings.put(0x21, 2), encodings.put(0x41, 2), encodings.put(0x00, 2), encodings.put(0x21, 2), encodings.put(0, 2);
  // The high byte varies slowest: 34 x 33 = 1122 entries. FFFFh marks a code without a glyph.
  for (int b1 = 0x00; b1 <= 0x21; ++b1)
    for (int b2 = 0x21; b2 <= 0x41; ++b2) encodings.put(b1 == 0 && b2 == 0x41 ? 0 : b1 == 0x21 && b2 == 0x21 ? 1 : 0xFFFF, 2);

  std::vector<std::pair<uint32_t, Writer*>> tables = {{1, &props}, {4, &metrics}, {8, &bitmaps}, {32, &encodings}};
  // The header and directory are little-endian whatever the layout of the tables.
  Writer file(false);
  file.put(0x70636601, 4);
  file.put(tables.size(), 4);
  // The first table follows the 8-byte header and four 16-byte entries, at offset 72.
  uint32_t at = uint32_t(8 + 16 * tables.size());
  for (auto& [type, w] : tables) {
    // Must come before the size is taken, or the offsets of the later tables would not match where
    // their bytes land.
    w->align4();
    file.put(type, 4);
    file.put(w->out[0] | w->out[1] << 8 | w->out[2] << 16 | uint32_t(w->out[3]) << 24, 4);
    file.put(w->out.size(), 4);
    file.put(at, 4);
    at += uint32_t(w->out.size());
  }
  for (auto& [type, w] : tables) file.out.insert(file.out.end(), w->out.begin(), w->out.end());
  return file.out;
}

class PcfLayouts : public testing::TestWithParam<Layout> {};

TEST_P(PcfLayouts, DecodeToTheSameDotsAndMetrics) {
  std::optional<PcfFont> font = parse_pcf(build_pcf(GetParam()));
  ASSERT_TRUE(font);
  EXPECT_EQ(font->ascent(), 12);
  EXPECT_EQ(font->descent(), 4);
  EXPECT_EQ(font->string_property("CHARSET_REGISTRY"), "TEST");
  // A property stored as a string must not be readable as a number.
  EXPECT_EQ(font->integer_property("CHARSET_REGISTRY"), std::nullopt);
  for (const TestGlyph& g : GLYPHS) {
    SCOPED_TRACE(g.encoding);
    std::optional<PcfMetrics> m = font->metrics(g.encoding);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->left_bearing, g.metrics.left_bearing);
    EXPECT_EQ(m->width, g.metrics.width);
    EXPECT_EQ(m->rows(), int(g.rows.size()));
    // The font ascent of 12 is the baseline, so the glyph with ascent 3 starts in row 12 - 3 = 9
    // and the one with ascent 12 in row 0.
    EXPECT_EQ(font->cell16(g.encoding), cell_from(g.rows, 12 - g.metrics.ascent, g.metrics.left_bearing));
  }
  // 2122h lies inside the encoding table but is marked as having no glyph; the others fall outside
  // its ranges.
  for (uint16_t absent : {0x0042, 0x2122, 0x0020, 0x4141, 0x0000}) EXPECT_EQ(font->cell16(absent), std::nullopt) << absent;
}

// Each pairing of byte and bit order occurs twice, with different padding, and no scan unit is
// larger than the padding.
INSTANTIATE_TEST_SUITE_P(EveryOrder, PcfLayouts,
                         testing::Values(Layout{true, true, 0, 0, true}, Layout{false, true, 2, 2, false},
                                         Layout{false, false, 2, 2, true}, Layout{true, false, 1, 1, false},
                                         Layout{false, true, 1, 1, true}, Layout{true, true, 3, 2, false},
                                         Layout{false, false, 0, 0, false}, Layout{true, false, 2, 0, true}));

TEST(PcfDamage, EveryTruncationGivesNoFont) {
  std::vector<uint8_t> file = build_pcf({false, true, 2, 2, true});
  // Shows that the whole file is good, so the failures below come from the cut alone.
  ASSERT_TRUE(parse_pcf(file));
  // The last table's size counts its alignment bytes, so losing even the final byte leaves that
  // table incomplete.
  for (size_t size = 0; size < file.size(); ++size)
    EXPECT_FALSE(parse_pcf(std::span(file.data(), size))) << "cut at " << size;
}

TEST(PcfDamage, CorruptBytesNeverReadOutsideTheFile) {
  std::vector<uint8_t> file = build_pcf({true, true, 0, 0, false});
  for (size_t i = 0; i < file.size(); ++i)
    for (uint8_t flip : {0x01, 0x80, 0xFF}) {
      std::vector<uint8_t> bad = file;
      bad[i] ^= flip;
      // A changed byte may still leave a readable font, so neither outcome is an error; the
      // lookups make the reader use the damaged offsets and metrics.
      if (std::optional<PcfFont> font = parse_pcf(bad))
        for (const TestGlyph& g : GLYPHS) font->cell16(g.encoding);
    }
}

// FONT_ASCENT places the glyphs in the cell; one far outside it leaves empty cells.
TEST(PcfDamage, AnAscentFarOutsideTheCellLeavesItEmpty) {
  // 28 - 12 = 16 puts the tall glyph just below the last row. Subtracting a glyph's ascent from
  // INT32_MIN does not fit in 32 bits.
  for (int32_t ascent : {INT32_MIN, INT32_MIN + 1, -17, 28, INT32_MAX}) {
    std::optional<PcfFont> font = parse_pcf(build_pcf({false, true, 2, 2, true}, ascent));
    ASSERT_TRUE(font) << ascent;
    EXPECT_EQ(font->ascent(), ascent);
    for (const TestGlyph& g : GLYPHS) EXPECT_EQ(font->cell16(g.encoding), GlyphCell{}) << ascent << " " << g.encoding;
  }
}

class PcfFiles : public testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's files.
    dir_ = fs::temp_directory_path() / ("hervo_pcf_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string write(const std::string& name, const std::vector<uint8_t>& bytes) {
    fs::path p = dir_ / name;
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // its path is returned.
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return p.string();
  }
  std::string write_gz(const std::string& name, const std::vector<uint8_t>& bytes) {
    fs::path p = dir_ / name;
    gzFile out = gzopen(p.c_str(), "wb");
    gzwrite(out, bytes.data(), unsigned(bytes.size()));
    // Closing writes out the remaining compressed data and the gzip trailer.
    gzclose(out);
    return p.string();
  }
  static std::vector<uint8_t> read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty vector.
    return {std::istreambuf_iterator<char>(in), {}};
  }

  fs::path dir_;
};

TEST_F(PcfFiles, ReadsGzipAndPlainFiles) {
  std::vector<uint8_t> pcf = build_pcf({false, false, 2, 2, true});
  EXPECT_TRUE(load_pcf(write("plain.pcf", pcf)));
  EXPECT_TRUE(load_pcf(write_gz("packed.pcf.gz", pcf)));
}

TEST_F(PcfFiles, MissingUnreadableAndDamagedFilesGiveNoFont) {
  std::vector<uint8_t> pcf = build_pcf({false, false, 2, 2, true});
  std::vector<uint8_t> gz = read(write_gz("whole.pcf.gz", pcf));
  std::vector<uint8_t> cut_gz(gz.begin(), gz.begin() + gz.size() / 2);
  std::vector<uint8_t> cut_pcf(pcf.begin(), pcf.end() - 1);
  EXPECT_FALSE(load_pcf((dir_ / "missing.pcf.gz").string()));
  EXPECT_FALSE(load_pcf(dir_.string()));
  EXPECT_FALSE(load_pcf(write("empty.pcf", {})));
  EXPECT_FALSE(load_pcf(write("text.pcf", {'S', 'T', 'A', 'R', 'T', 'F', 'O', 'N', 'T'})));
  EXPECT_FALSE(load_pcf(write("cut.pcf.gz", cut_gz)));
  // The gzip stream itself is whole here; only the font inside is a byte short, so the parser has
  // to notice.
  EXPECT_FALSE(load_pcf(write_gz("cut_inside.pcf.gz", cut_pcf)));
}

TEST_F(PcfFiles, TheShinonomeFontCutShortGivesNoFont) {
  std::vector<uint8_t> gz = read(FONT_DIR + "/shnm8x16r.pcf.gz");
  ASSERT_FALSE(gz.empty());
  // The gzip trailer takes 8 bytes, so dropping 20 also loses compressed data.
  for (size_t size : {size_t(10), gz.size() / 4, gz.size() / 2, gz.size() - 20})
    EXPECT_FALSE(load_pcf(write("short.pcf.gz", std::vector<uint8_t>(gz.begin(), gz.begin() + size)))) << size;
}

TEST(ShinonomeFonts, KanjiFontHasTheJisGlyphs) {
  std::optional<PcfFont> font = load_pcf(FONT_DIR + "/shnmk16.pcf.gz");
  ASSERT_TRUE(font);
  EXPECT_EQ(font->string_property("CHARSET_REGISTRY"), "JISX0208.1983");
  const Picture kan = {"...#....#...#...", "....#...#...#...", "....############", "........#...#...",
                       ".#..............", "..#...#########.", "..#...#...#...#.", "......#...#...#.",
                       "....#.#########.", "....#.....#.....", "...#..########..", "...#......#.....",
                       "..#..###########", "..#......#.#....", ".#.....##...##..", ".#...##.......##"};
  EXPECT_EQ(font->cell16(0x3441), cell_from(kan, 0, 0));  // 漢
  EXPECT_EQ(font->cell16(0x2F21), std::nullopt);          // row 15 is unassigned in JIS X 0208
}

TEST(ShinonomeFonts, AnkFontHasEightDotGlyphs) {
  std::optional<PcfFont> font = load_pcf(FONT_DIR + "/shnm8x16r.pcf.gz");
  ASSERT_TRUE(font);
  std::optional<PcfMetrics> a = font->metrics('A');
  ASSERT_TRUE(a);
  EXPECT_EQ(a->width, 8);
  EXPECT_EQ(a->rows(), 16);
  std::optional<GlyphCell> kana = font->cell16(0xB1);  // half-width katakana A
  ASSERT_TRUE(kana);
  EXPECT_EQ((*kana)[2], 0xFE00);
  // Eight-dot glyphs occupy the left half of the cell, the high byte of each row.
  for (uint16_t row : *kana) EXPECT_EQ(row & 0x00FF, 0);
}

}  // namespace
}  // namespace machine::pc98
