#pragma once
// A reader for X11 PCF bitmap fonts, plain or gzip'd (the form fonts ship in:
// xfonts-shinonome's shnmk16.pcf.gz and shnm8x16r.pcf.gz).
//
// A PCF file is a table of contents followed by tables; this reader uses four of them:
//   properties     FONT_ASCENT, FONT_DESCENT, CHARSET_REGISTRY ... (name = value)
//   metrics        per glyph: left and right side bearing, width, ascent, descent
//   bitmaps        per glyph: rows of dots, each row padded to the glyph pad
//   BDF encodings  encoding (byte 1 << 8 | byte 2) -> glyph index
// Each table carries its own format word: byte order of its numbers, bit order and byte
// order of the bitmap data, glyph padding and scan unit. The reader turns every bitmap
// into rows of bytes with bit 7 the leftmost dot, whatever the file's order.
//
// Every offset and count is checked against the data: a corrupt or truncated file gives
// no font (std::nullopt), never a crash.
//
//   std::optional<PcfFont> font = load_pcf("/usr/share/fonts/X11/misc/shnm8x16r.pcf.gz");
//   if (font) if (auto rows = font->cell16('A')) ... (*rows)[y] bit 15 = leftmost dot

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace machine::pc98 {

// A glyph's box relative to its origin on the baseline, in dots.
struct PcfMetrics {
  int left_bearing = 0;   // from the origin to the first column of the bitmap
  int right_bearing = 0;  // from the origin to just past the last column
  int width = 0;          // advance to the next origin
  int ascent = 0;         // rows above the baseline
  int descent = 0;        // rows below it
  int dots_wide() const { return right_bearing - left_bearing; }
  int rows() const { return ascent + descent; }
};

// Sixteen rows of a glyph in a 16 x 16 cell, top row first, bit 15 the leftmost dot.
using GlyphCell = std::array<uint16_t, 16>;

class PcfFont {
 public:
  // The font's cell above and below the baseline (FONT_ASCENT / FONT_DESCENT, or the
  // tallest glyph's when the properties lack them).
  int ascent() const { return ascent_; }
  int descent() const { return descent_; }

  std::optional<int32_t> integer_property(std::string_view name) const;
  std::optional<std::string> string_property(std::string_view name) const;

  // None when the font has no glyph for the encoding.
  std::optional<PcfMetrics> metrics(uint16_t encoding) const;
  // The glyph placed in a 16 x 16 cell: the origin at column 0, the font's baseline
  // below row ascent() - 1; dots outside the cell are cut off.
  std::optional<GlyphCell> cell16(uint16_t encoding) const;

 private:
  friend std::optional<PcfFont> parse_pcf(std::span<const uint8_t> file);

  struct Property {
    std::string name;
    bool is_string = false;
    std::string text;
    int32_t value = 0;
  };
  struct Glyph {
    PcfMetrics metrics;
    uint32_t offset = 0;  // first byte in bitmaps_
    uint32_t stride = 0;  // bytes per row
  };

  const Glyph* find(uint16_t encoding) const;

  std::vector<Property> properties_;
  std::vector<Glyph> glyphs_;
  std::vector<uint8_t> bitmaps_;  // bit 7 leftmost, rows left to right
  // BDF encodings: glyph index of (byte1, byte2) at
  // (byte1 - min_byte1_) * columns + (byte2 - min_byte2_); FFFFh = none.
  std::vector<uint16_t> encoding_index_;
  int min_byte1_ = 0, max_byte1_ = -1, min_byte2_ = 0, max_byte2_ = -1;
  int ascent_ = 0;
  int descent_ = 0;
};

// Parses the bytes of an uncompressed PCF file.
std::optional<PcfFont> parse_pcf(std::span<const uint8_t> file);
// Reads a PCF file, gzip'd or not; none when it is missing, unreadable or corrupt.
std::optional<PcfFont> load_pcf(const std::string& path);

}  // namespace machine::pc98
