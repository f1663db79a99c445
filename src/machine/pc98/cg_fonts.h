#pragma once
// The CG ROM's glyph tables, made from the Shinonome font files: <font_dir>/shnm8x16r.pcf.gz
// for the half-width set and <font_dir>/shnmk16.pcf.gz for JIS X 0208. Unpacking and
// parsing the kanji font takes some milliseconds, so each table is made once per
// process and shared by every machine whose fonts are the same files (the same path,
// size and time of change); a front end can have them made on a thread of their own
// while it starts. A missing or damaged font gives a table of blank glyphs.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "machine/pc98/pcf_font.h"

namespace machine::pc98 {

// Rows and cells 21h-7Eh of JIS X 0208.
constexpr int JIS_FIRST = 0x21;
constexpr int JIS_LAST = 0x7E;
constexpr int JIS_SPAN = JIS_LAST - JIS_FIRST + 1;

// 256 half-width glyphs, 16 rows each, top first, bit 7 the leftmost dot.
using AnkTable = std::array<std::array<uint8_t, 16>, 256>;
// JIS_SPAN x JIS_SPAN glyphs, row by row, bit 15 the leftmost dot.
using KanjiTable = std::vector<GlyphCell>;

// Made on first use, on the thread that asks; or already made, or being made.
std::shared_ptr<const AnkTable> ank_table(const std::string& font_dir);
std::shared_ptr<const KanjiTable> kanji_table(const std::string& font_dir);

// Starts making both tables on a thread of their own, unless they are made or being
// made already.
void load_cg_fonts_ahead(const std::string& font_dir);

}  // namespace machine::pc98
