/*
 * Models the glyph window as a few latches: port writes only store the code, line and access mode,
 * and a read of the dots port looks the row up from their current values. The code and line ports
 * can therefore be written in any order. Glyph tables are fetched when a glyph first needs them.
 */
#include "machine/pc98/cg_rom.h"

namespace machine::pc98 {
namespace {

constexpr uint16_t PORT_MODE_FLIP_FLOP = 0x68;
constexpr uint16_t PORT_CODE_LOW = 0xA1;
constexpr uint16_t PORT_CODE_HIGH = 0xA3;
constexpr uint16_t PORT_LINE = 0xA5;
constexpr uint16_t PORT_DOTS = 0xA9;

constexpr uint8_t CODE_ACCESS = 0x0A;  // the flip-flop's set value is the dot access
constexpr uint8_t LINE_ROW_MASK = 0x0F;
constexpr uint8_t LINE_LEFT_HALF = 0x20;

// A3h holds the first JIS byte less this.
constexpr int FIRST_BYTE_BIAS = 0x20;

bool in_jis_range(int byte) { return byte >= JIS_FIRST && byte <= JIS_LAST; }

}  // namespace

CgRom::CgRom(IoBus& io, const std::string& font_dir) : font_dir_(font_dir) {
  io.claim(PORT_MODE_FLIP_FLOP, this, nullptr, [](void* rom, uint8_t v) {
    if ((v & 0xFE) == CODE_ACCESS) static_cast<CgRom*>(rom)->dot_access_ = v & 1;
  });
  io.claim(PORT_CODE_LOW, this, nullptr, [](void* rom, uint8_t v) { static_cast<CgRom*>(rom)->code_low_ = v; });
  io.claim(PORT_CODE_HIGH, this, nullptr, [](void* rom, uint8_t v) { static_cast<CgRom*>(rom)->code_high_ = v; });
  io.claim(PORT_LINE, this, nullptr, [](void* rom, uint8_t v) { static_cast<CgRom*>(rom)->line_ = v; });
  io.claim(PORT_DOTS, this, [](void* rom) { return static_cast<CgRom*>(rom)->read_dots(); }, nullptr);
}

uint8_t CgRom::read_dots() const {
  if (!dot_access_) return 0x00;
  int row = line_ & LINE_ROW_MASK;
  if (code_low_ == 0x00) return ank_glyph(code_high_)[size_t(row)];
  // For 3441h, A3h holds 14h, and 14h + 20h restores the first byte 34h.
  uint16_t dots = kanji_glyph(uint16_t((code_high_ + FIRST_BYTE_BIAS) << 8 | code_low_))[size_t(row)];
  return uint8_t((line_ & LINE_LEFT_HALF) ? dots >> 8 : dots);
}

std::array<uint8_t, 16> CgRom::ank_glyph(uint8_t code) const { return ank()[code]; }

std::array<uint16_t, 16> CgRom::kanji_glyph(uint16_t jis) const {
  int first = jis >> 8, second = jis & 0xFF;
  if (!in_jis_range(first) || !in_jis_range(second)) return {};
  // The range check above keeps this index inside the table: 3441h gives 19 × 94 + 32 = 1818.
  return kanji()[size_t((first - JIS_FIRST) * JIS_SPAN + (second - JIS_FIRST))];
}

const AnkTable& CgRom::ank() const {
  // The pointer is kept, so a font file replaced after this does not change the glyphs of this
  // object.
  if (!ank_) ank_ = ank_table(font_dir_);
  return *ank_;
}

const KanjiTable& CgRom::kanji() const {
  if (!kanji_) kanji_ = kanji_table(font_dir_);
  return *kanji_;
}

}  // namespace machine::pc98
