/*
 * Draws a test picture of colour bars, a frame and text on a PC-98, then reads keys that decide
 * the exit code. The palette is set first, then the graphics are drawn, switched on and followed
 * by the text. The graphics go through the GRCG, which keeps its mode and tiles between calls, so
 * fill_bytes paints in the colour that grcg_colour set last.
 */
#include "host/test_program.h"

#include <cstdio>

#include "runtime/cpu.h"
#include "runtime/dos.h"

namespace host {
namespace {

using runtime::Regs;

constexpr uint16_t PORT_MODE_FLIPFLOP = 0x6A;
constexpr uint16_t PORT_GRCG_MODE = 0x7C;
constexpr uint16_t PORT_GRCG_TILE = 0x7E;
constexpr uint16_t PORT_PALETTE_INDEX = 0xA8;
constexpr uint16_t PORT_PALETTE_GREEN = 0xAA;
constexpr uint16_t PORT_PALETTE_RED = 0xAC;
constexpr uint16_t PORT_PALETTE_BLUE = 0xAE;
constexpr uint8_t MODE_ANALOG = 0x01;
constexpr uint8_t GRCG_TILE_WRITE = 0x80;
constexpr uint8_t GRCG_READ_MODIFY_WRITE = 0xC0;
constexpr uint8_t GRCG_OFF = 0x00;
constexpr uint8_t SCAN_ESC = 0x00;

constexpr uint16_t VRAM_SEGMENT = 0xA800;
constexpr uint16_t TEXT_SEGMENT = 0xA000;
constexpr uint16_t TEXT_ATTRIBUTE_SEGMENT = 0xA200;
constexpr uint16_t BYTES_PER_ROW = 80;
constexpr int ROWS = 400;
constexpr uint8_t ATTR_WHITE = 0xE1;
constexpr uint8_t ATTR_YELLOW_REVERSE = 0xC5;

constexpr uint8_t FRAME_COLOUR = 15;
constexpr int FRAME_TOP = 88, FRAME_BOTTOM = 375;
constexpr int BRIGHT_BARS_TOP = 112, BRIGHT_BARS_BOTTOM = 303;
constexpr int DARK_BARS_TOP = 320, DARK_BARS_BOTTOM = 351;
constexpr uint16_t BAR_BYTES = 10;

void int18(uint8_t function, uint8_t ch = 0) {
  Regs regs;
  regs.set_ah(function);
  regs.set_ch(ch);
  runtime::int86(0x18, regs);
}

void set_palette() {
  runtime::out8(PORT_MODE_FLIPFLOP, MODE_ANALOG);
  for (uint8_t c = 0; c < 16; ++c) {
    bool bright = c & 8;
    // Bit 8 lifts both levels: colour 4 is green 10 with red and blue 0, while colour 12 is green
    // 15 with red and blue 5. Colour 8 is therefore a grey of 5, 5, 5.
    auto level = [&](int bit) { return uint8_t((c & bit) ? (bright ? 15 : 10) : (bright ? 5 : 0)); };
    // The index selects the entry that the three level writes then change, so it must go first.
    runtime::out8(PORT_PALETTE_INDEX, c);
    runtime::out8(PORT_PALETTE_GREEN, level(4));
    runtime::out8(PORT_PALETTE_RED, level(2));
    runtime::out8(PORT_PALETTE_BLUE, level(1));
  }
}

// The GRCG in `mode` with the four tiles of colour `colour` (planes B, R, G, I).
void grcg_colour(uint8_t mode, uint8_t colour) {
  // The mode is written first; the four writes to the one tile port then fill the planes in turn.
  // Colour 5 (0101b) gives FF, 00, FF, 00.
  runtime::out8(PORT_GRCG_MODE, mode);
  for (int plane = 0; plane < 4; ++plane) runtime::out8(PORT_GRCG_TILE, (colour >> plane) & 1 ? 0xFF : 0x00);
}

// Whole bytes from `first_byte` for `bytes` bytes on rows top-bottom, in words.
void fill_bytes(int top, int bottom, uint16_t first_byte, uint16_t bytes) {
  // Both end rows are included, and `bytes` must be even, since an odd count would spill into one
  // byte more. In tile write mode the value written does not matter; in read-modify-write mode its
  // set bits choose the dots, so FFFFh paints all 16.
  for (int y = top; y <= bottom; ++y) {
    for (uint16_t b = 0; b < bytes; b += 2) runtime::poke16(VRAM_SEGMENT, uint16_t(y * BYTES_PER_ROW + first_byte + b), 0xFFFF);
  }
}

void draw_graphics() {
  grcg_colour(GRCG_TILE_WRITE, 1);
  fill_bytes(0, ROWS - 1, 0, BYTES_PER_ROW);
  // Eight bars of 10 bytes, 80 dots each, fill the 640 dots of a row. Colours 8 to 15 go in the
  // upper band and 0 to 7 in the lower one.
  for (uint8_t bar = 0; bar < 8; ++bar) {
    grcg_colour(GRCG_TILE_WRITE, uint8_t(8 + bar));
    fill_bytes(BRIGHT_BARS_TOP, BRIGHT_BARS_BOTTOM, uint16_t(bar * BAR_BYTES), BAR_BYTES);
    grcg_colour(GRCG_TILE_WRITE, bar);
    fill_bytes(DARK_BARS_TOP, DARK_BARS_BOTTOM, uint16_t(bar * BAR_BYTES), BAR_BYTES);
  }
  // The frame's sides are single dots: only they change in their bytes.
  grcg_colour(GRCG_READ_MODIFY_WRITE, FRAME_COLOUR);
  fill_bytes(FRAME_TOP, FRAME_TOP, 0, BYTES_PER_ROW);
  fill_bytes(FRAME_BOTTOM, FRAME_BOTTOM, 0, BYTES_PER_ROW);
  // Bit 7 is the leftmost dot of a byte and bit 0 the rightmost, so 80h in the first byte and 01h
  // in the last mark the two edges of the row.
  for (int y = FRAME_TOP; y <= FRAME_BOTTOM; ++y) {
    runtime::poke8(VRAM_SEGMENT, uint16_t(y * BYTES_PER_ROW), 0x80);
    runtime::poke8(VRAM_SEGMENT, uint16_t(y * BYTES_PER_ROW + BYTES_PER_ROW - 1), 0x01);
  }
  // Left on, the GRCG would go on turning plain writes to graphics memory into tile writes.
  runtime::out8(PORT_GRCG_MODE, GRCG_OFF);
}

void console_put(const char* text) {
  for (; *text; ++text) {
    Regs regs;
    regs.set_cl(0x10);
    regs.set_ah(0x00);
    regs.set_dl(uint8_t(*text));
    runtime::int86(0xDC, regs);
  }
}

void text_cell(int row, int column, uint16_t code, uint8_t attribute) {
  // A cell takes two bytes in both segments, so one offset serves code and attribute: row 23,
  // column 8 is (23 * 80 + 8) * 2 = 3696.
  uint16_t offset = uint16_t((row * 80 + column) * 2);
  runtime::poke16(TEXT_SEGMENT, offset, code);
  runtime::poke16(TEXT_ATTRIBUTE_SEGMENT, offset, attribute);
}

// A JIS X 0208 character in two cells: first byte - 20h low (bit 7 set on the right),
// second byte high.
void text_kanji(int row, int column, uint16_t jis, uint8_t attribute) {
  // For 3441h the low byte moves up to 4100h and 34h - 20h = 14h goes below it: 4114h on the left,
  // 4194h on the right.
  uint16_t code = uint16_t(((jis & 0xFF) << 8) | ((jis >> 8) - 0x20));
  text_cell(row, column, code, attribute);
  text_cell(row, column + 1, uint16_t(code | 0x80), attribute);
}

void draw_text() {
  console_put(TEST_PROGRAM_BANNER);
  console_put("\r\n");
  console_put(TEST_PROGRAM_PROMPT);
  console_put("\r\n");
  constexpr int ROW = 23;
  text_kanji(ROW, 2, 0x3441, ATTR_WHITE);  // 漢
  text_kanji(ROW, 4, 0x3B7A, ATTR_WHITE);  // 字
  const char* reversed = "HERVO";
  for (int i = 0; reversed[i]; ++i) text_cell(ROW, 8 + i, uint8_t(reversed[i]), ATTR_YELLOW_REVERSE);
}

uint16_t wait_key() {
  // This BIOS call returns at once, with BH 0 when no key is there, so the loop asks again until
  // one comes. The result has the scan code in its high byte.
  for (;;) {
    Regs regs;
    regs.set_ah(0x05);
    runtime::int86(0x18, regs);
    if (regs.bh() != 0) return regs.ax;
  }
}

}  // namespace

int test_program() {
  set_palette();
  int18(0x42, 0xC0);
  draw_graphics();
  // The graphics display is switched on after the drawing, so the picture appears complete.
  int18(0x40);
  draw_text();
  runtime::dos::print_string(TEST_PROGRAM_STDOUT);

  bool first = true;
  for (;;) {
    uint16_t key = wait_key();
    char line[16];
    std::snprintf(line, sizeof line, "KEY %04X\r\n", key);
    console_put(line);
    uint8_t scan = uint8_t(key >> 8);
    // ESC ends the program with 0 as the first key and 1 as the second. Another first key is just
    // shown; another second key ends the program with its scan code, so 1C0Dh gives 1Ch, or 28.
    // The loop relies on exit not returning.
    if (scan == SCAN_ESC) runtime::dos::exit(first ? 0 : 1);
    if (!first) runtime::dos::exit(scan);
    first = false;
  }
}

}  // namespace host
