/*
 * Controls the text screen by three routes: INT 18h for the cursor, escape sequences through INT
 * DCh for the function-key line, and direct writes to text VRAM for the contents. The cursor
 * position lives both in the display hardware and in two low-memory bytes, which get_cursor_pos
 * reads and set_cursor_pos keeps in step.
 */
#include "display/text_screen.h"

#include "runtime/cpu.h"

namespace display {
namespace {

constexpr uint8_t CRT_BIOS = 0x18;
constexpr uint8_t CONSOLE = 0xDC;
constexpr uint16_t BIOS_CURSOR_ROW = 0x0710;
constexpr uint16_t BIOS_CURSOR_COLUMN = 0x071C;

void crt_call(uint8_t function, uint16_t dx = 0) {
  runtime::Regs regs;
  regs.set_ah(function);
  regs.dx = dx;
  runtime::int86(CRT_BIOS, regs);
}

void console_put(char c) {
  runtime::Regs regs;
  regs.set_cl(0x10);
  regs.set_ah(0x00);
  regs.set_dl(uint8_t(c));
  runtime::int86(CONSOLE, regs);
}

void console_write(const char* text) {
  for (; *text; ++text) console_put(*text);
}

}  // namespace

void text_cursor_off() { crt_call(0x12); }
void text_cursor_on() { crt_call(0x11); }

void hide_function_keys() { console_write("\x1B[>1h"); }
void show_function_keys() { console_write("\x1B[>1l"); }

void clear_text_screen() {
  for (uint16_t cell = 0; cell < TEXT_COLUMNS * TEXT_ROWS; ++cell) {
    runtime::poke16(TEXT_VRAM_SEGMENT, uint16_t(cell * 2), 0x0020);
    runtime::poke16(TEXT_VRAM_SEGMENT, uint16_t(TEXT_ATTRIBUTE_OFFSET + cell * 2), TEXT_NORMAL_ATTRIBUTE);
  }
  set_cursor_pos({1, 1});
}

CursorPos get_cursor_pos() {
  return {uint8_t(runtime::peek8(0, BIOS_CURSOR_COLUMN) + 1), uint8_t(runtime::peek8(0, BIOS_CURSOR_ROW) + 1)};
}

void set_cursor_pos(CursorPos pos) {
  // A position off the screen is ignored and the cursor stays where it was.
  if (pos.column < 1 || pos.column > TEXT_COLUMNS || pos.row < 1 || pos.row > TEXT_ROWS) return;
  uint8_t column = uint8_t(pos.column - 1);
  uint8_t row = uint8_t(pos.row - 1);
  runtime::InterruptsDisabled guard;
  // DX is a byte offset, two per cell: column 5, row 2 gives (80 + 4) * 2 = 168.
  crt_call(0x13, uint16_t((row * TEXT_COLUMNS + column) * 2));
  runtime::poke8(0, BIOS_CURSOR_COLUMN, column);
  runtime::poke8(0, BIOS_CURSOR_ROW, row);
}

}  // namespace display
