/*
 * Turns the machine's display memory into pictures. A frame is painted in two layers: the graphics
 * dots through the palette, then 80 x 25 text cells that change only the dots they light. The
 * screenshot form repacks that frame into RGB bytes. The picture's inputs can also be gathered as
 * plain bytes, which lets a caller compare two states without drawing either.
 */
#include "host/screen_image.h"

#include <algorithm>
#include <array>

#include "machine/pc98/cg_rom.h"
#include "machine/pc98/graphics.h"

namespace host {
namespace {

// Text VRAM: a code word per cell at A0000h, its attribute byte at A2000h.
//   attribute bit 0 visible, 2 reverse, 3 underline, 5 blue, 6 red, 7 green
// A two-byte character fills two cells: low byte = first JIS byte - 20h (bit 7 set in
// the right cell), high byte = second JIS byte. A single-byte character has high byte 0.
constexpr uint32_t TEXT_CODES = 0xA0000;
constexpr uint32_t TEXT_ATTRIBUTES = 0xA2000;
constexpr int TEXT_COLUMNS = 80;
constexpr int TEXT_ROWS = 25;
// Two bytes a cell in both areas: 80 * 25 * 2 = 4000.
constexpr uint32_t TEXT_BYTES = TEXT_COLUMNS * TEXT_ROWS * 2;
constexpr int CELL_WIDTH = 8;
constexpr int CELL_HEIGHT = 16;
constexpr uint8_t ATTR_VISIBLE = 0x01;
constexpr uint8_t ATTR_REVERSE = 0x04;
constexpr uint8_t ATTR_UNDERLINE = 0x08;
constexpr uint8_t ATTR_BLUE = 0x20;
constexpr uint8_t ATTR_RED = 0x40;
constexpr uint8_t ATTR_GREEN = 0x80;
constexpr uint8_t RIGHT_HALF = 0x80;

// A 4-bit palette level widened to 8 bits.
constexpr uint32_t widen(uint8_t level) { return uint32_t((level & 0x0F) * 17); }

void draw_graphics(machine::Machine& machine, std::span<uint32_t, SCREEN_DOTS> xrgb) {
  machine::pc98::Graphics& graphics = machine.graphics();
  if (!graphics.shown()) {
    // Only the graphics go black; render_frame() still draws the text over them.
    std::ranges::fill(xrgb, 0);
    return;
  }
  std::array<uint32_t, 16> colours;
  for (int i = 0; i < 16; ++i) {
    auto [red, green, blue] = graphics.display_levels(uint8_t(i));
    // The sixteen colours are worked out once, so each dot costs only a table lookup.
    colours[size_t(i)] = widen(red) << 16 | widen(green) << 8 | widen(blue);
  }
  std::vector<uint8_t> numbers = vram_dots(machine);
  // The mask keeps the index inside the sixteen entries.
  for (size_t i = 0; i < SCREEN_DOTS; ++i) xrgb[i] = colours[numbers[i] & 0x0F];
}

// The 16 dot rows of one cell, bit 7 the leftmost dot.
std::array<uint8_t, CELL_HEIGHT> cell_rows(const machine::pc98::CgRom& cg_rom, uint16_t code) {
  uint8_t low = uint8_t(code), high = uint8_t(code >> 8);
  if (high == 0) return cg_rom.ank_glyph(low);
  // Code 2110h has low byte 10h and high byte 21h, which gives JIS 3021h. The right cell's low
  // byte 90h loses bit 7 and gives the same character.
  uint16_t jis = uint16_t((((low & 0x7F) + 0x20) << 8) | high);
  std::array<uint16_t, CELL_HEIGHT> glyph = cg_rom.kanji_glyph(jis);
  std::array<uint8_t, CELL_HEIGHT> rows;
  // A glyph row is 16 dots wide, with the left cell's half in the high byte.
  for (int r = 0; r < CELL_HEIGHT; ++r) rows[r] = uint8_t((low & RIGHT_HALF) ? glyph[r] : glyph[r] >> 8);
  return rows;
}

void draw_cell(machine::Machine& machine, int column, int row, std::span<uint32_t, SCREEN_DOTS> xrgb) {
  // The same offset serves codes and attributes: column 3 of row 2 is cell 163, offset 326.
  uint32_t offset = uint32_t(row * TEXT_COLUMNS + column) * 2;
  machine::Memory& memory = machine.memory();
  uint8_t attribute = memory.read8(TEXT_ATTRIBUTES + offset);
  // A hidden cell leaves the graphics beneath it untouched, even if it is reversed.
  if (!(attribute & ATTR_VISIBLE)) return;
  uint16_t code = uint16_t(memory.read8(TEXT_CODES + offset) | (memory.read8(TEXT_CODES + offset + 1) << 8));
  std::array<uint8_t, CELL_HEIGHT> rows = cell_rows(machine.cg_rom(), code);
  // Set before the reverse below, so in a reversed cell the underline becomes a row of unlit dots.
  if (attribute & ATTR_UNDERLINE) rows[CELL_HEIGHT - 1] = 0xFF;
  // With no colour bit set this is 0, and the lit dots are painted black over the graphics rather
  // than left out.
  const uint32_t colour = ((attribute & ATTR_RED) ? 0xFF0000 : 0) | ((attribute & ATTR_GREEN) ? 0x00FF00 : 0) |
                          ((attribute & ATTR_BLUE) ? 0x0000FF : 0);
  for (int r = 0; r < CELL_HEIGHT; ++r) {
    uint8_t bits = (attribute & ATTR_REVERSE) ? uint8_t(~rows[r]) : rows[r];
    if (bits == 0) continue;
    // Row 2, dot row 5, column 3 starts at (32 + 5) * 640 + 24 = 23704.
    uint32_t* dot = &xrgb[size_t(row * CELL_HEIGHT + r) * SCREEN_WIDTH + size_t(column * CELL_WIDTH)];
    for (int x = 0; x < CELL_WIDTH; ++x) {
      if (bits & (0x80 >> x)) dot[x] = colour;
    }
  }
}

}  // namespace

void render_frame(machine::Machine& machine, std::span<uint32_t, SCREEN_DOTS> xrgb) {
  // Has to come first, because it overwrites every dot of the frame.
  draw_graphics(machine, xrgb);
  for (int row = 0; row < TEXT_ROWS; ++row) {
    for (int column = 0; column < TEXT_COLUMNS; ++column) draw_cell(machine, column, row, xrgb);
  }
}

std::vector<uint8_t> render_screen(machine::Machine& machine) {
  std::vector<uint32_t> xrgb(SCREEN_DOTS);
  render_frame(machine, std::span<uint32_t, SCREEN_DOTS>(xrgb));
  std::vector<uint8_t> rgb;
  rgb.reserve(SCREEN_DOTS * 3);
  for (uint32_t dot : xrgb) rgb.insert(rgb.end(), {uint8_t(dot >> 16), uint8_t(dot >> 8), uint8_t(dot)});
  return rgb;
}

std::vector<uint8_t> screen_sources(machine::Machine& machine) {
  machine::pc98::Graphics& graphics = machine.graphics();
  std::vector<uint8_t> bytes;
  // The 64 spare bytes hold the 16 * 3 palette levels and the switch byte, 49 in all, so the
  // vector need not grow.
  bytes.reserve(machine::pc98::Graphics::PLANES * machine::pc98::Graphics::PLANE_BYTES + 2 * TEXT_BYTES + 64);
  for (int plane = 0; plane < machine::pc98::Graphics::PLANES; ++plane) {
    machine::pc98::Graphics::PlaneView bytes_of = graphics.plane(plane);
    for (size_t offset = 0; offset < bytes_of.size(); ++offset) bytes.push_back(bytes_of[offset]);
  }
  for (uint32_t area : {TEXT_CODES, TEXT_ATTRIBUTES}) {
    // Copied straight through the pointer, so TEXT_BYTES bytes must lie in one piece behind it.
    const uint8_t* text = machine.memory().ram(area);
    bytes.insert(bytes.end(), text, text + TEXT_BYTES);
  }
  for (int i = 0; i < 16; ++i) {
    std::array<uint8_t, 3> levels = graphics.display_levels(uint8_t(i));
    bytes.insert(bytes.end(), levels.begin(), levels.end());
  }
  // The shift binds tighter than the |, so shown() lands in bit 0 and analog() above it.
  bytes.push_back(uint8_t(graphics.shown() | graphics.analog() << 1));
  return bytes;
}

std::vector<uint8_t> vram_dots(machine::Machine& machine) {
  std::vector<uint8_t> dots(SCREEN_DOTS);
  // A span of fixed extent needs a vector of exactly SCREEN_DOTS elements.
  machine.graphics().frame_colours(std::span<uint8_t, SCREEN_DOTS>(dots));
  return dots;
}

}  // namespace host
