#include "host/terminal_text.h"

#include <cstdint>
#include <vector>

namespace host {
namespace {

constexpr char32_t REPLACEMENT = 0xFFFD;
constexpr std::string_view ELLIPSIS = "\u2026";
constexpr int ELLIPSIS_COLUMNS = 2;  // ambiguous, as below

struct Range {
  char32_t first, last;
};

// East Asian Wide and Fullwidth blocks: Hangul Jamo, CJK radicals to Yi, Hangul
// syllables, CJK compatibility ideographs, vertical and small forms, the full-width
// forms, and the supplementary ideographic planes.
constexpr Range WIDE[] = {
    {0x1100, 0x115F}, {0x2E80, 0x303E}, {0x3041, 0x33FF}, {0x3400, 0x4DBF}, {0x4E00, 0x9FFF},
    {0xA000, 0xA4CF}, {0xAC00, 0xD7A3}, {0xF900, 0xFAFF}, {0xFE30, 0xFE4F}, {0xFF00, 0xFF60},
    {0xFFE0, 0xFFE6}, {0x1F300, 0x1F64F}, {0x1F900, 0x1F9FF}, {0x20000, 0x3FFFD},
};
// East Asian Ambiguous characters that song titles use (Latin-1 signs, Greek,
// Cyrillic, quotes and daggers, the reference mark, letterlike signs and arrows,
// mathematical signs, circled numbers, box drawing, shapes, stars and notes): a
// terminal set for CJK shows them two columns wide. Counted as two, the line never
// wraps there; elsewhere it only ends a column or two early.
constexpr Range AMBIGUOUS[] = {
    {0x00A7, 0x00A8}, {0x00B0, 0x00B4}, {0x00B6, 0x00B6}, {0x00D7, 0x00D7}, {0x00F7, 0x00F7},
    {0x0391, 0x03C9}, {0x0401, 0x0451}, {0x2010, 0x2027}, {0x2030, 0x203B}, {0x2100, 0x22FF},
    {0x2312, 0x2312}, {0x2460, 0x24FF}, {0x2500, 0x257F}, {0x25A0, 0x26FF},
};
// Combining marks and zero-width characters, drawn over the character before.
constexpr Range ZERO_WIDTH[] = {
    {0x0300, 0x036F}, {0x200B, 0x200F}, {0x20D0, 0x20FF}, {0x3099, 0x309A}, {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F},
};

bool in(const auto& ranges, char32_t c) {
  for (const Range& r : ranges) {
    if (c >= r.first && c <= r.last) return true;
  }
  return false;
}

int width_of(char32_t c) {
  if (in(ZERO_WIDTH, c)) return 0;
  return in(WIDE, c) || in(AMBIGUOUS, c) ? 2 : 1;
}

// The next character, or REPLACEMENT for a byte that starts none (consuming that byte
// alone, so what follows is read afresh).
char32_t next_char(std::string_view text, size_t& at) {
  auto byte = [&](size_t i) { return uint8_t(text[i]); };
  uint8_t lead = byte(at);
  size_t length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 0;
  if (length == 0 || at + length > text.size()) {
    ++at;
    return REPLACEMENT;
  }
  char32_t c = length == 1 ? lead : char32_t(lead & (0x7F >> length));
  for (size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) {
      ++at;
      return REPLACEMENT;
    }
    c = (c << 6) | (byte(at + i) & 0x3F);
  }
  // Overlong forms, surrogates and what lies past Unicode are no characters.
  static constexpr char32_t SMALLEST[] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < SMALLEST[length] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
    ++at;
    return REPLACEMENT;
  }
  at += length;
  return c;
}

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | (c >> 18));
    out += char(0x80 | ((c >> 12) & 0x3F));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

struct Glyph {
  std::string bytes;
  int columns;
};

std::vector<Glyph> safe_glyphs(std::string_view utf8) {
  std::vector<Glyph> glyphs;
  for (size_t at = 0; at < utf8.size();) {
    char32_t c = next_char(utf8, at);
    // C0, DEL and C1: the codes a terminal acts on.
    if (c < 0x20 || (c >= 0x7F && c < 0xA0)) c = U' ';
    Glyph glyph{"", width_of(c)};
    append_utf8(glyph.bytes, c);
    glyphs.push_back(std::move(glyph));
  }
  return glyphs;
}

}  // namespace

int terminal_columns(std::string_view utf8) {
  int columns = 0;
  for (const Glyph& glyph : safe_glyphs(utf8)) columns += glyph.columns;
  return columns;
}

std::string terminal_fit(std::string_view utf8, int columns) {
  std::vector<Glyph> glyphs = safe_glyphs(utf8);
  int total = 0;
  for (const Glyph& glyph : glyphs) total += glyph.columns;
  // Room for the ellipsis when it does not all fit.
  int room = total <= columns ? columns : columns - ELLIPSIS_COLUMNS;
  std::string out;
  int used = 0;
  size_t i = 0;
  for (; i < glyphs.size() && used + glyphs[i].columns <= room; ++i) {
    out += glyphs[i].bytes;
    used += glyphs[i].columns;
  }
  if (i < glyphs.size() && columns >= ELLIPSIS_COLUMNS) out += ELLIPSIS;
  return out;
}

}  // namespace host
