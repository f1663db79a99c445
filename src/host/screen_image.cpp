#include "host/screen_image.h"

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
constexpr uint8_t widen(uint8_t level) { return uint8_t((level & 0x0F) * 17); }

void draw_graphics(machine::Machine& machine, std::vector<uint8_t>& rgb) {
  machine::pc98::Graphics& graphics = machine.graphics();
  if (!graphics.shown()) return;
  std::array<std::array<uint8_t, 3>, 16> colours;
  for (int i = 0; i < 16; ++i) {
    auto [red, green, blue] = graphics.palette(i);
    colours[i] = {widen(red), widen(green), widen(blue)};
  }
  uint8_t* dot = rgb.data();
  for (int y = 0; y < SCREEN_HEIGHT; ++y) {
    for (int x = 0; x < SCREEN_WIDTH; ++x, dot += 3) {
      const auto& colour = colours[graphics.colour(x, y) & 0x0F];
      dot[0] = colour[0];
      dot[1] = colour[1];
      dot[2] = colour[2];
    }
  }
}

// The 16 dot rows of one cell, bit 7 the leftmost dot.
std::array<uint8_t, CELL_HEIGHT> cell_rows(const machine::pc98::CgRom& cg_rom, uint16_t code) {
  uint8_t low = uint8_t(code), high = uint8_t(code >> 8);
  if (high == 0) return cg_rom.ank_glyph(low);
  uint16_t jis = uint16_t((((low & 0x7F) + 0x20) << 8) | high);
  std::array<uint16_t, CELL_HEIGHT> glyph = cg_rom.kanji_glyph(jis);
  std::array<uint8_t, CELL_HEIGHT> rows;
  for (int r = 0; r < CELL_HEIGHT; ++r) rows[r] = uint8_t((low & RIGHT_HALF) ? glyph[r] : glyph[r] >> 8);
  return rows;
}

void draw_cell(machine::Machine& machine, int column, int row, std::vector<uint8_t>& rgb) {
  uint32_t offset = uint32_t(row * TEXT_COLUMNS + column) * 2;
  machine::Memory& memory = machine.memory();
  uint8_t attribute = memory.read8(TEXT_ATTRIBUTES + offset);
  if (!(attribute & ATTR_VISIBLE)) return;
  uint16_t code = uint16_t(memory.read8(TEXT_CODES + offset) | (memory.read8(TEXT_CODES + offset + 1) << 8));
  std::array<uint8_t, CELL_HEIGHT> rows = cell_rows(machine.cg_rom(), code);
  if (attribute & ATTR_UNDERLINE) rows[CELL_HEIGHT - 1] = 0xFF;
  const uint8_t colour[3] = {uint8_t((attribute & ATTR_RED) ? 0xFF : 0), uint8_t((attribute & ATTR_GREEN) ? 0xFF : 0),
                             uint8_t((attribute & ATTR_BLUE) ? 0xFF : 0)};
  for (int r = 0; r < CELL_HEIGHT; ++r) {
    uint8_t bits = (attribute & ATTR_REVERSE) ? uint8_t(~rows[r]) : rows[r];
    uint8_t* dot = &rgb[(size_t(row * CELL_HEIGHT + r) * SCREEN_WIDTH + size_t(column * CELL_WIDTH)) * 3];
    for (int x = 0; x < CELL_WIDTH; ++x, dot += 3) {
      if (!(bits & (0x80 >> x))) continue;
      dot[0] = colour[0];
      dot[1] = colour[1];
      dot[2] = colour[2];
    }
  }
}

}  // namespace

std::vector<uint8_t> render_screen(machine::Machine& machine) {
  std::vector<uint8_t> rgb(size_t(SCREEN_WIDTH) * SCREEN_HEIGHT * 3, 0);
  draw_graphics(machine, rgb);
  for (int row = 0; row < TEXT_ROWS; ++row) {
    for (int column = 0; column < TEXT_COLUMNS; ++column) draw_cell(machine, column, row, rgb);
  }
  return rgb;
}

std::vector<uint8_t> vram_dots(machine::Machine& machine) {
  std::vector<uint8_t> dots(size_t(SCREEN_WIDTH) * SCREEN_HEIGHT);
  machine::pc98::Graphics& graphics = machine.graphics();
  for (int y = 0; y < SCREEN_HEIGHT; ++y) {
    for (int x = 0; x < SCREEN_WIDTH; ++x) dots[size_t(y) * SCREEN_WIDTH + size_t(x)] = graphics.colour(x, y);
  }
  return dots;
}

}  // namespace host
