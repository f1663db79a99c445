/*
 * Sets up the 16-colour screen and draws fills and lines through the GRCG. A drawing routine loads
 * its colour into the tiles with grcg_color, then writes bytes to the A800h window; in
 * read-modify-write mode the set bits pick the dots that take the colour. Mode and tiles are
 * shared state, mirrored in low memory, so the line routines rely on a caller that has already
 * chosen read-modify-write.
 */
#include "display/graphics.h"

#include "display/vram.h"
#include "runtime/cpu.h"
#include "runtime/regs.h"

namespace display {
namespace {

constexpr uint8_t BIOS_GRAPHICS_START = 0x40;
constexpr uint8_t BIOS_GRAPHICS_STOP = 0x41;
constexpr uint8_t BIOS_GRAPHICS_AREA = 0x42;
constexpr uint8_t AREA_400_LINES_COLOUR_BANK_0 = 0xC0;
constexpr uint8_t MODE_16_COLOUR_ANALOG = 0x01;

constexpr uint16_t PLANE_BYTES = 0x8000;

// The right-hand panel that the list and the panel screens fill.
constexpr int PANEL_FIRST_COLUMN = 48;
constexpr int PANEL_WIDTH_BYTES = 31;
constexpr int PANEL_TOP_ROW = 69;
constexpr int PANEL_ROWS = 299;

struct PaletteEntry {
  int index, red, green, blue;
};
constexpr PaletteEntry PALETTE[] = {
    {0, 0, 0, 0},      {1, 6, 6, 6},     {2, 9, 9, 9},       {3, 4, 4, 4},      {10, 3, 6, 13},
    {11, 3, 12, 13},   {12, 10, 10, 2},  {13, 4, 14, 8},     {14, 14, 4, 0},    {15, 15, 15, 15},
};

void crt_bios(uint8_t function, uint8_t ch = 0) {
  runtime::Regs regs;
  regs.set_ah(function);
  regs.set_ch(ch);
  runtime::int86(0x18, regs);
}

uint16_t row_offset(int y) { return uint16_t(y * BYTES_PER_ROW); }

}  // namespace

void graphics_setup() {
  crt_bios(BIOS_GRAPHICS_STOP);
  crt_bios(BIOS_GRAPHICS_AREA, AREA_400_LINES_COLOUR_BANK_0);
  runtime::out8(PORT_MODE_FLIP_FLOP_2, MODE_16_COLOUR_ANALOG);
}

void graphics_show() { crt_bios(BIOS_GRAPHICS_START); }

void set_palette(int index, int red, int green, int blue) {
  runtime::out8(PORT_PALETTE_INDEX, uint8_t(index));
  runtime::out8(PORT_PALETTE_RED, uint8_t(red));
  runtime::out8(PORT_PALETTE_GREEN, uint8_t(green));
  runtime::out8(PORT_PALETTE_BLUE, uint8_t(blue));
}

void load_palette() {
  for (const PaletteEntry& e : PALETTE) set_palette(e.index, e.red, e.green, e.blue);
}

void grcg_mode(uint8_t mode) {
  runtime::InterruptsDisabled guard;
  runtime::out8(PORT_GRCG_MODE, mode);
  runtime::poke8(0, BIOS_GRCG_MODE_COPY, mode);
}

void grcg_color(int colour) {
  // The four tiles pass through one port in turn, so an interrupt that wrote tiles midway would
  // put the rest in the wrong planes. Colour 10 (1010b) sends 00h, FFh, 00h, FFh.
  runtime::InterruptsDisabled guard;
  for (int plane = 0; plane < 4; ++plane) {
    uint8_t tile = (colour >> plane) & 1 ? 0xFF : 0x00;
    runtime::out8(PORT_GRCG_TILE, tile);
    runtime::poke8(0, uint16_t(BIOS_GRCG_TILE_COPY + plane), tile);
  }
}

void clear_graphics(int colour) {
  grcg_mode(GRCG_TILE_WRITE);
  grcg_color(colour);
  // In tile-write mode the tiles supply the dots, so the 0 written here has no effect on the
  // colour.
  for (uint32_t offset = 0; offset < PLANE_BYTES; offset += 2) runtime::poke16(VRAM_SEGMENT, uint16_t(offset), 0);
}

void fill_panel(int colour) {
  runtime::InterruptsDisabled guard;
  // The port alone: interrupts stay off until C0h is back, so the BIOS copy never
  // needs to hold 80h.
  runtime::out8(PORT_GRCG_MODE, GRCG_TILE_WRITE);
  grcg_color(colour);
  vram_fill(uint16_t(row_offset(PANEL_TOP_ROW) + PANEL_FIRST_COLUMN), PANEL_WIDTH_BYTES, PANEL_ROWS, 0xFF);
  grcg_mode(GRCG_READ_MODIFY_WRITE);
}

void draw_hline(int x_start, int y, int x_end, uint16_t colour_word) {
  grcg_color(colour_word & 0xFF);
  const uint8_t pattern = uint8_t(colour_word >> 8);
  // Dot columns and rows are the unsigned 16-bit numbers they are on the machine.
  const unsigned from = uint16_t(x_start), to = uint16_t(x_end);
  // A negative x_start becomes a large number, -1 turning into 65535, so such a line is dropped
  // and not clipped at the left edge.
  if (to <= from) return;
  const int first = int(from / 8), last = int(to / 8);
  const int head_shift = int(from % 8), tail_dots = int(to % 8);
  const uint16_t row = row_offset(y);
  // From 3 to 6 the masks 1Fh and FCh leave 1Ch, which is dots 3 to 5.
  if (first == last) {
    // Both ends in one byte: only the dots from x_start to x_end - 1 of that byte.
    uint8_t inside = uint8_t((0xFF >> head_shift) & ~(0xFF >> tail_dots));
    runtime::poke8(VRAM_SEGMENT, uint16_t(row + first), uint8_t((pattern >> head_shift) & inside));
    return;
  }
  // From 5 to 20 the head byte is 07h (dots 5-7), one whole byte follows, and the tail is F0h
  // (dots 16-19).
  runtime::poke8(VRAM_SEGMENT, uint16_t(row + first), uint8_t(pattern >> head_shift));
  if (last - first > 1) vram_fill(uint16_t(row + first + 1), last - first - 1, 1, pattern);
  // An x_end on a byte boundary has no dots in the last byte, so nothing is written there.
  if (tail_dots != 0) runtime::poke8(VRAM_SEGMENT, uint16_t(row + last), uint8_t(pattern << (8 - tail_dots)));
}

void draw_vline(int x, int y_start, int y_end, uint16_t colour_word) {
  grcg_color(colour_word & 0xFF);
  uint8_t pattern = uint8_t(colour_word >> 8);
  // Rows compare as the unsigned 16-bit numbers they are on the machine.
  const unsigned column = uint16_t(x);
  const uint8_t dot = uint8_t(0x80 >> (column % 8));
  const uint32_t top = uint16_t(y_start), bottom = uint16_t(y_end);
  // The 32-bit counter can pass 65535, so the loop ends even when y_end is FFFFh.
  for (uint32_t y = top; y <= bottom; ++y) {
    const bool set = pattern & 1;
    // Rotating brings bit 0 back after eight rows: pattern 05h sets rows 0, 2, 8, 10 and so on,
    // counted from y_start.
    pattern = uint8_t((pattern >> 1) | (pattern << 7));
    if (set) runtime::poke8(VRAM_SEGMENT, uint16_t(row_offset(int(y)) + column / 8), dot);
  }
}

}  // namespace display
