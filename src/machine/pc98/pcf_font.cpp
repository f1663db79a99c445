/*
 * Reads a PCF bitmap font, gzipped or plain, into memory and draws its glyphs into 16-dot-wide
 * cells. load_pcf() inflates the file and parse_pcf() walks its tables: properties, metrics,
 * bitmaps, encodings. The order matters, because metrics create the glyph list that the bitmaps
 * then fill in and the encodings index. Offsets, sizes and indices are checked while parsing, and
 * the lookups at the end rely on that without checking again.
 */
#include "machine/pc98/pcf_font.h"

#include <algorithm>

#include <zlib.h>

namespace machine::pc98 {
namespace {

constexpr uint32_t PCF_PROPERTIES = 1u << 0;
constexpr uint32_t PCF_METRICS = 1u << 2;
constexpr uint32_t PCF_BITMAPS = 1u << 3;
constexpr uint32_t PCF_BDF_ENCODINGS = 1u << 5;

// Format word: the kind of layout in bits 8 and up, the orders and sizes below.
constexpr uint32_t PCF_FORMAT_MASK = 0xFFFFFF00;
constexpr uint32_t PCF_DEFAULT_FORMAT = 0x00000000;
constexpr uint32_t PCF_COMPRESSED_METRICS = 0x00000100;
constexpr uint32_t PCF_GLYPH_PAD_MASK = 3u << 0;
constexpr uint32_t PCF_BYTE_MASK = 1u << 2;  // set: most significant byte first
constexpr uint32_t PCF_BIT_MASK = 1u << 3;   // set: most significant bit leftmost
constexpr uint32_t PCF_SCAN_UNIT_SHIFT = 4;

// Marks an empty cell of the encoding grid. Parsing also stores it for an index beyond the glyph
// list, so find() has one value to test.
constexpr uint16_t NO_GLYPH = 0xFFFF;
// Larger than any bitmap font; keeps a hostile gzip stream from filling the memory.
constexpr size_t MAX_FILE_BYTES = 64u << 20;

// Reads numbers from one table, never past its end; a read past the end yields 0 and
// marks the reader failed, so a parse checks ok() once after a run of reads.
class TableReader {
 public:
  TableReader(std::span<const uint8_t> data, bool big_endian) : data_(data), big_endian_(big_endian) {}

  bool ok() const { return ok_; }
  // Gives 0 once a read has failed, so a count checked against it is refused unless it is 0 too;
  // callers test ok() as well for that reason.
  size_t remaining() const { return ok_ ? data_.size() - pos_ : 0; }

  uint32_t u32() { return uint32_t(take(4)); }
  int32_t i32() { return int32_t(u32()); }
  int16_t i16() { return int16_t(uint16_t(take(2))); }
  uint16_t u16() { return uint16_t(take(2)); }
  uint8_t u8() { return uint8_t(take(1)); }
  void skip(size_t bytes) { bytes_at(bytes); }
  // The request is compared with the bytes left, not added to pos_, so a huge size cannot wrap
  // round. pos_ never passes the end, which keeps the subtraction valid.
  std::span<const uint8_t> bytes_at(size_t bytes) {
    if (!ok_ || bytes > data_.size() - pos_) {
      ok_ = false;
      return {};
    }
    std::span<const uint8_t> out = data_.subspan(pos_, bytes);
    pos_ += bytes;
    return out;
  }

 private:
  // Builds the number from its most significant byte down, whichever end that is at: bytes 12h 34h
  // give 1234h in big-endian order and 3412h in little-endian.
  uint64_t take(size_t bytes) {
    std::span<const uint8_t> b = bytes_at(bytes);
    if (b.empty()) return 0;
    uint64_t value = 0;
    for (size_t i = 0; i < bytes; ++i) {
      size_t k = big_endian_ ? i : bytes - 1 - i;
      value = (value << 8) | b[k];
    }
    return value;
  }

  std::span<const uint8_t> data_;
  bool big_endian_;
  size_t pos_ = 0;
  bool ok_ = true;
};

struct TocEntry {
  uint32_t type = 0;
  uint32_t format = 0;
  uint32_t size = 0;
  uint32_t offset = 0;
};

// A table's own format word comes first, always least significant byte first; it
// decides the byte order of the rest.
struct Table {
  uint32_t format = 0;
  TableReader reader;
};

// The first entry of the type wins. An absent table and one that reaches outside the file both
// give none, so a properties table with bad bounds is skipped, while the three required tables
// make the parse fail.
std::optional<Table> open_table(std::span<const uint8_t> file, const std::vector<TocEntry>& toc, uint32_t type) {
  auto it = std::find_if(toc.begin(), toc.end(), [&](const TocEntry& e) { return e.type == type; });
  if (it == toc.end()) return std::nullopt;
  // The offset is checked first; only then can the subtraction on the right not wrap.
  if (it->offset > file.size() || it->size > file.size() - it->offset) return std::nullopt;
  std::span<const uint8_t> body = file.subspan(it->offset, it->size);
  TableReader head(body, false);
  uint32_t format = head.u32();
  if (!head.ok()) return std::nullopt;
  // The format word read above proves that the body has the four bytes skipped here.
  Table table{format, TableReader(body.subspan(4), (format & PCF_BYTE_MASK) != 0)};
  return table;
}

std::optional<std::vector<TocEntry>> read_toc(std::span<const uint8_t> file) {
  TableReader r(file, false);
  if (r.u32() != 0x70636601) return std::nullopt;  // "\1fcp"
  uint32_t count = r.u32();
  // An entry takes 16 bytes, so the count is held to what the file can contain before the vector
  // is allocated.
  if (!r.ok() || count > r.remaining() / 16) return std::nullopt;
  std::vector<TocEntry> toc(count);
  // Braces evaluate their items left to right, which keeps the reads in file order; plain function
  // arguments would not promise that.
  for (TocEntry& e : toc) e = {r.u32(), r.u32(), r.u32(), r.u32()};
  if (!r.ok()) return std::nullopt;
  return toc;
}

// Swaps the nibbles, then the bit pairs, then neighbouring bits: 01h becomes 10h, 40h and at last
// 80h.
uint8_t reverse_bits(uint8_t b) {
  b = uint8_t((b & 0xF0) >> 4 | (b & 0x0F) << 4);
  b = uint8_t((b & 0xCC) >> 2 | (b & 0x33) << 2);
  return uint8_t((b & 0xAA) >> 1 | (b & 0x55) << 1);
}

// Turns bitmap data of any PCF order into bytes left to right with bit 7 leftmost.
void normalise_bitmaps(std::vector<uint8_t>& data, uint32_t format) {
  bool msb_bit = (format & PCF_BIT_MASK) != 0;
  bool msb_byte = (format & PCF_BYTE_MASK) != 0;
  if (!msb_bit) {
    for (uint8_t& b : data) b = reverse_bits(b);
  }
  size_t unit = size_t{1} << ((format >> PCF_SCAN_UNIT_SHIFT) & 3);
  // When both orders agree, the bytes already run left to right once the bits are right. When they
  // differ, each scan unit of 1, 2, 4 or 8 bytes is stored backwards: with 2-byte units 34h 12h
  // becomes 12h 34h. An incomplete unit at the end stays as it is.
  if (msb_bit != msb_byte && unit > 1) {
    for (size_t i = 0; i + unit <= data.size(); i += unit) std::reverse(data.begin() + i, data.begin() + i + unit);
  }
}

// A string must end with a zero byte inside the pool; one that runs to the pool's end without it
// counts as malformed.
std::optional<std::string> read_c_string(std::span<const uint8_t> strings, int32_t offset) {
  if (offset < 0 || size_t(offset) >= strings.size()) return std::nullopt;
  auto begin = strings.begin() + offset;
  auto end = std::find(begin, strings.end(), uint8_t{0});
  if (end == strings.end()) return std::nullopt;
  return std::string(begin, end);
}

}  // namespace

// Gives a font only if every table it opens is well formed. Properties may be missing, but
// metrics, bitmaps and encodings are required.
std::optional<PcfFont> parse_pcf(std::span<const uint8_t> file) {
  std::optional<std::vector<TocEntry>> toc = read_toc(file);
  if (!toc) return std::nullopt;
  PcfFont font;

  // Properties: (name offset, is-string, value) entries, padding to 4 bytes, then the
  // string pool that names and string values point into.
  if (std::optional<Table> t = open_table(file, *toc, PCF_PROPERTIES)) {
    if ((t->format & PCF_FORMAT_MASK) != PCF_DEFAULT_FORMAT) return std::nullopt;
    TableReader& r = t->reader;
    int32_t count = r.i32();
    // An entry is 9 bytes: two 32-bit numbers and the flag byte between them.
    if (!r.ok() || count < 0 || size_t(count) > r.remaining() / 9) return std::nullopt;
    struct Raw {
      int32_t name;
      bool is_string;
      int32_t value;
    };
    std::vector<Raw> raw(static_cast<size_t>(count));
    for (Raw& p : raw) p = {r.i32(), r.u8() != 0, r.i32()};
    // Since 9 is one more than a multiple of 4, the count alone gives the padding: 3 entries take
    // 27 bytes and need 1 more.
    if (count & 3) r.skip(4 - (count & 3));
    int32_t pool_size = r.i32();
    if (!r.ok() || pool_size < 0) return std::nullopt;
    std::span<const uint8_t> pool = r.bytes_at(size_t(pool_size));
    if (!r.ok()) return std::nullopt;
    for (const Raw& p : raw) {
      std::optional<std::string> name = read_c_string(pool, p.name);
      if (!name) return std::nullopt;
      PcfFont::Property prop{*name, p.is_string, {}, p.value};
      if (p.is_string) {
        std::optional<std::string> text = read_c_string(pool, p.value);
        if (!text) return std::nullopt;
        prop.text = *text;
      }
      font.properties_.push_back(std::move(prop));
    }
  }

  // Metrics: five bytes biased by 80h each when compressed, else five 16-bit numbers
  // and an attribute word.
  std::optional<Table> metrics = open_table(file, *toc, PCF_METRICS);
  if (!metrics) return std::nullopt;
  {
    TableReader& r = metrics->reader;
    uint32_t layout = metrics->format & PCF_FORMAT_MASK;
    bool compressed = layout == PCF_COMPRESSED_METRICS;
    if (!compressed && layout != PCF_DEFAULT_FORMAT) return std::nullopt;
    // A negative 32-bit count turns into a number above two thousand million here, which the size
    // check below then refuses.
    size_t count = compressed ? size_t(r.u16()) : size_t(uint32_t(r.i32()));
    if (!r.ok() || count > r.remaining() / (compressed ? 5 : 12)) return std::nullopt;
    font.glyphs_.resize(count);
    for (PcfFont::Glyph& g : font.glyphs_) {
      PcfMetrics& m = g.metrics;
      if (compressed) {
        // The bias is taken off in int, so the range is -128 to 127: 7Eh gives -2.
        m = {r.u8() - 0x80, r.u8() - 0x80, r.u8() - 0x80, r.u8() - 0x80, r.u8() - 0x80};
      } else {
        m = {r.i16(), r.i16(), r.i16(), r.i16(), r.i16()};
        r.u16();
      }
      // The stride and size sums below convert these to unsigned, where a negative value would
      // become enormous.
      if (m.dots_wide() < 0 || m.rows() < 0) return std::nullopt;
    }
    if (!r.ok()) return std::nullopt;
  }

  // Bitmaps: one offset per glyph, the data's size for each of the four paddings, then
  // the data for the padding that the format names.
  std::optional<Table> bitmaps = open_table(file, *toc, PCF_BITMAPS);
  if (!bitmaps) return std::nullopt;
  {
    TableReader& r = bitmaps->reader;
    if ((bitmaps->format & PCF_FORMAT_MASK) != PCF_DEFAULT_FORMAT) return std::nullopt;
    int32_t count = r.i32();
    // Bitmap offsets pair with glyphs by position, so both tables must list the same number.
    if (!r.ok() || count < 0 || size_t(count) != font.glyphs_.size()) return std::nullopt;
    if (size_t(count) > r.remaining() / 4) return std::nullopt;
    std::vector<uint32_t> offsets(static_cast<size_t>(count));
    for (uint32_t& o : offsets) o = r.u32();
    std::array<uint32_t, 4> sizes{};
    for (uint32_t& s : sizes) s = r.u32();
    uint32_t pad_index = bitmaps->format & PCF_GLYPH_PAD_MASK;
    // Only the data for the file's own padding is present, so its size is the one of the four that
    // counts.
    std::span<const uint8_t> data = r.bytes_at(sizes[pad_index]);
    if (!r.ok()) return std::nullopt;
    font.bitmaps_.assign(data.begin(), data.end());
    // Done once for the whole block, so cell16() can test dots from bit 7 down whatever order the
    // file used.
    normalise_bitmaps(font.bitmaps_, bitmaps->format);
    uint64_t pad_bytes = uint64_t{1} << pad_index;
    for (size_t i = 0; i < font.glyphs_.size(); ++i) {
      PcfFont::Glyph& g = font.glyphs_[i];
      uint64_t stride = (uint64_t(g.metrics.dots_wide()) + 7) / 8;
      // Rows are padded to a multiple of pad_bytes: 12 dots need 2 bytes, and with a padding of 4
      // the stride is 4.
      stride = (stride + pad_bytes - 1) / pad_bytes * pad_bytes;
      uint64_t end = uint64_t{offsets[i]} + stride * uint64_t(g.metrics.rows());
      // This is the bound that lets cell16() read any row of the glyph without a check; 64-bit
      // sums keep a large offset from wrapping.
      if (end > font.bitmaps_.size()) return std::nullopt;
      g.offset = offsets[i];
      g.stride = uint32_t(stride);
    }
  }

  // Encodings: a dense (byte 1, byte 2) grid of glyph indices.
  std::optional<Table> encodings = open_table(file, *toc, PCF_BDF_ENCODINGS);
  if (!encodings) return std::nullopt;
  {
    TableReader& r = encodings->reader;
    if ((encodings->format & PCF_FORMAT_MASK) != PCF_DEFAULT_FORMAT) return std::nullopt;
    // The file gives the low byte's range before the high byte's.
    font.min_byte2_ = r.i16();
    font.max_byte2_ = r.i16();
    font.min_byte1_ = r.i16();
    font.max_byte1_ = r.i16();
    r.i16();  // default char: a missing glyph stays missing here
    // Both ranges must lie in 00h-FFh and hold at least one value, so the grid has between 1 and
    // 65536 cells.
    auto valid = [](int lo, int hi) { return lo >= 0 && hi <= 0xFF && lo <= hi; };
    if (!r.ok() || !valid(font.min_byte1_, font.max_byte1_) || !valid(font.min_byte2_, font.max_byte2_))
      return std::nullopt;
    size_t cells = size_t(font.max_byte1_ - font.min_byte1_ + 1) * size_t(font.max_byte2_ - font.min_byte2_ + 1);
    if (cells > r.remaining() / 2) return std::nullopt;
    font.encoding_index_.resize(cells);
    for (uint16_t& index : font.encoding_index_) {
      index = r.u16();
      // After this, any index other than NO_GLYPH is a valid position in glyphs_.
      if (index >= font.glyphs_.size()) index = NO_GLYPH;
    }
  }

  // Starting from 0 means that a font without glyphs, or with only negative values, falls back to
  // 0.
  int tallest_ascent = 0, deepest_descent = 0;
  for (const PcfFont::Glyph& g : font.glyphs_) {
    tallest_ascent = std::max(tallest_ascent, g.metrics.ascent);
    deepest_descent = std::max(deepest_descent, g.metrics.descent);
  }
  // The font's own numbers win; the glyph extremes serve only where the property is absent or is a
  // string.
  font.ascent_ = font.integer_property("FONT_ASCENT").value_or(tallest_ascent);
  font.descent_ = font.integer_property("FONT_DESCENT").value_or(deepest_descent);
  return font;
}

// gzread() passes a file that is not gzipped through unchanged, so both kinds take this path.
std::optional<PcfFont> load_pcf(const std::string& path) {
  gzFile in = gzopen(path.c_str(), "rb");
  if (!in) return std::nullopt;
  std::vector<uint8_t> bytes;
  constexpr unsigned CHUNK = 64 * 1024;
  bool failed = false;
  while (bytes.size() < MAX_FILE_BYTES) {
    size_t at = bytes.size();
    bytes.resize(at + CHUNK);
    int got = gzread(in, bytes.data() + at, CHUNK);
    if (got < 0) {
      failed = true;
      break;
    }
    // Cuts the chunk back to what arrived; at the end of the file this removes it entirely.
    bytes.resize(at + size_t(got));
    if (got == 0) break;
  }
  int error = Z_OK;
  // A gzip stream that is cut short may still deliver its data without a negative result, so the
  // error state is asked for separately. This has to happen before gzclose() frees it.
  gzerror(in, &error);
  if (error != Z_OK && error != Z_STREAM_END) failed = true;
  // At the limit the loop stops without having seen the end of the file, so even a file of exactly
  // that size is refused.
  if (bytes.size() >= MAX_FILE_BYTES) failed = true;
  gzclose(in);
  if (failed) return std::nullopt;
  return parse_pcf(bytes);
}

// The first property with the name and the right kind wins; one of the same name that holds a
// string is passed over.
std::optional<int32_t> PcfFont::integer_property(std::string_view name) const {
  for (const Property& p : properties_)
    if (p.name == name && !p.is_string) return p.value;
  return std::nullopt;
}

std::optional<std::string> PcfFont::string_property(std::string_view name) const {
  for (const Property& p : properties_)
    if (p.name == name && p.is_string) return p.text;
  return std::nullopt;
}

// The high byte selects the grid's row and the low byte its column. With both ranges 21h-7Eh a row
// has 94 columns, so 3021h is cell 15 x 94 + 0 = 1410. The pointer leads into glyphs_ and lives no
// longer than the font's list.
const PcfFont::Glyph* PcfFont::find(uint16_t encoding) const {
  int byte1 = encoding >> 8;
  int byte2 = encoding & 0xFF;
  if (byte1 < min_byte1_ || byte1 > max_byte1_ || byte2 < min_byte2_ || byte2 > max_byte2_) return nullptr;
  size_t columns = size_t(max_byte2_ - min_byte2_ + 1);
  uint16_t index = encoding_index_[size_t(byte1 - min_byte1_) * columns + size_t(byte2 - min_byte2_)];
  return index == NO_GLYPH ? nullptr : &glyphs_[index];
}

std::optional<PcfMetrics> PcfFont::metrics(uint16_t encoding) const {
  const Glyph* g = find(encoding);
  if (!g) return std::nullopt;
  return g->metrics;
}

// Places the glyph on the font's baseline: with a font ascent of 14 and a glyph ascent of 12, its
// first row is row 2 of the cell. Dots outside the cell are cut off, so a glyph wholly outside
// gives a blank cell, while an encoding without a glyph gives none.
std::optional<GlyphCell> PcfFont::cell16(uint16_t encoding) const {
  const Glyph* g = find(encoding);
  if (!g) return std::nullopt;
  GlyphCell cell{};
  const PcfMetrics& m = g->metrics;
  // FONT_ASCENT is any 32-bit number the file holds: placed in 64 bits, a far-off one
  // only puts every row outside the cell.
  int64_t top = int64_t{ascent_} - m.ascent;
  for (int r = 0; r < m.rows(); ++r) {
    int64_t y = top + r;
    if (y < 0 || y >= int64_t(cell.size())) continue;
    const uint8_t* row = &bitmaps_[g->offset + size_t(r) * g->stride];
    for (int i = 0; i < m.dots_wide(); ++i) {
      // The bearing shifts the glyph sideways and may be negative; a bearing of 2 puts the first
      // dot in column 2, bit 2000h.
      int x = m.left_bearing + i;
      if (x < 0 || x >= 16) continue;
      if (row[i / 8] & (0x80 >> (i % 8))) cell[size_t(y)] = uint16_t(cell[size_t(y)] | (0x8000 >> x));
    }
  }
  return cell;
}

}  // namespace machine::pc98
