#pragma once
// The 640 x 400 16-colour graphics screen: its set-up, the analog palette, the GRCG
// through which every drawing passes, whole-screen and panel fills, lines and the
// piano-keyboard strip of the part meters.
//
// Ports and work-area bytes used here:
//   6Ah      mode flip-flop 2: 01h selects the 16-colour analog mode
//   7Ch      GRCG mode: 00h off, 80h tile write, C0h read-modify-write (all planes)
//   7Eh      GRCG tiles, written four times: blue, red, green, intensity
//   A8h      palette index;  AAh green, ACh red, AEh blue (levels 0-15)
//   0000:0495       copy of the GRCG mode
//   0000:0496-0499  copies of the four tiles, in the order of port 7Eh
// Drawing goes through the blue plane's window at A800h; the GRCG turns each write into
// a write of all four planes. Byte column c of row y lies at offset 80 y + c, bit 7 of
// a byte being its leftmost dot.

#include <cstdint>

namespace display {

constexpr uint16_t PORT_MODE_FLIP_FLOP_2 = 0x6A;
constexpr uint16_t PORT_GRCG_MODE = 0x7C;
constexpr uint16_t PORT_GRCG_TILE = 0x7E;
constexpr uint16_t PORT_PALETTE_INDEX = 0xA8;
constexpr uint16_t PORT_PALETTE_GREEN = 0xAA;
constexpr uint16_t PORT_PALETTE_RED = 0xAC;
constexpr uint16_t PORT_PALETTE_BLUE = 0xAE;

constexpr uint16_t BIOS_GRCG_MODE_COPY = 0x0495;
constexpr uint16_t BIOS_GRCG_TILE_COPY = 0x0496;

constexpr uint16_t VRAM_SEGMENT = 0xA800;
constexpr int BYTES_PER_ROW = 80;
constexpr int SCREEN_ROWS = 400;

constexpr uint8_t GRCG_OFF = 0x00;
constexpr uint8_t GRCG_TILE_WRITE = 0x80;
constexpr uint8_t GRCG_READ_MODIFY_WRITE = 0xC0;

// The colour numbers of the fixed palette and what they stand for.
constexpr int COLOUR_BLACK = 0;
constexpr int COLOUR_BACKGROUND = 1;  // dark grey
constexpr int COLOUR_LIGHT = 2;       // light grey: the lit edges of a bevel
constexpr int COLOUR_SHADOW = 3;      // darker grey: the shadow edges, dimmed text
constexpr int COLOUR_BLUE = 10;
constexpr int COLOUR_CYAN = 11;
constexpr int COLOUR_YELLOW = 12;
constexpr int COLOUR_GREEN = 13;      // headings, titles, the cursor box
constexpr int COLOUR_RED = 14;        // orange-red: errors, meter bars, note marks
constexpr int COLOUR_WHITE = 15;

// A line's colour word: colour number in the low byte, dot pattern in the high byte.
constexpr uint8_t PATTERN_SOLID = 0xFF;
constexpr uint16_t line_colour(int colour, uint8_t pattern = PATTERN_SOLID) {
  return uint16_t((pattern << 8) | (colour & 0xFF));
}

// INT 18h: stops the graphics display, selects 400 lines, colour, first bank; then the
// 16-colour analog mode. The screen stays hidden until graphics_show.
void graphics_setup();
// INT 18h: starts the graphics display.
void graphics_show();
// One analog palette entry, each level 0-15.
void set_palette(int index, int red, int green, int blue);
// The ten entries the screens use (0-3 and 10-15); 4-9 are never loaded.
void load_palette();

// Mode and tiles change only with interrupts disabled and go into the BIOS copies at
// once: the meter hook draws at interrupt time and reloads the tiles from those copies.
void grcg_mode(uint8_t mode);
void grcg_color(int colour);

// The whole page in one colour; leaves the GRCG in tile-write mode.
void clear_graphics(int colour);
// The right-hand panel (byte columns 48-78, rows 69-367) in one colour, with
// interrupts disabled throughout; leaves read-modify-write mode.
void fill_panel(int colour);

// Dots x_start to x_end - 1 of row y where the pattern has ones (the first byte takes
// the pattern shifted right by x_start mod 8, the last one shifted left); nothing when
// x_end <= x_start. Needs read-modify-write.
void draw_hline(int x_start, int y, int x_end, uint16_t colour_word);
// Dot x of rows y_start to y_end (inclusive), using pattern bit k on the k-th row
// (counted from 0, every eight rows anew). Needs read-modify-write.
void draw_vline(int x, int y_start, int y_end, uint16_t colour_word);
// The 16-row piano strip at byte columns 1-45 from row y: 60 white keys of 5 dots with
// black keys and 1-dot gaps. Leaves colour 0 in the tiles.
void draw_keyboard(int y);

}  // namespace display
