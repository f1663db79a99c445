#include "machine/kmxp/kept_screen.h"

#include "machine/core/bios_area.h"
#include "machine/kmxp/console.h"
#include "runtime/cpu.h"

namespace machine::kmxp {

namespace {

using runtime::Regs;

constexpr uint16_t TEXT_VRAM_SEGMENT = 0xA000;
constexpr uint16_t ATTRIBUTE_OFFSET = 0x2000;
// The console's fields in the work area, as offsets of segment 0.
constexpr auto CURSOR_ROW = uint16_t(DOS_CURSOR_ROW);
constexpr auto FUNCTION_ROW_SHOWN = uint16_t(DOS_FUNCTION_ROW_SHOWN);
constexpr auto CURSOR_COLUMN = uint16_t(DOS_CURSOR_COLUMN);
constexpr auto TEXT_ATTRIBUTE = uint16_t(DOS_TEXT_ATTRIBUTE);

constexpr uint8_t CRT_BIOS = 0x18;
constexpr uint8_t CURSOR_ADDRESS = 0x13;

}  // namespace

KeptScreen keep_screen() {
  KeptScreen kept;
  for (int cell = 0; cell < SCREEN_CELLS; ++cell) {
    uint16_t offset = uint16_t(cell * 2);
    kept.codes[size_t(cell)] = runtime::peek16(TEXT_VRAM_SEGMENT, offset);
    kept.attributes[size_t(cell)] = runtime::peek16(TEXT_VRAM_SEGMENT, uint16_t(ATTRIBUTE_OFFSET + offset));
  }
  kept.cursor_row = runtime::peek8(0, CURSOR_ROW);
  kept.cursor_column = runtime::peek8(0, CURSOR_COLUMN);
  kept.text_attribute = runtime::peek8(0, TEXT_ATTRIBUTE);
  kept.function_keys_shown = runtime::peek8(0, FUNCTION_ROW_SHOWN);
  return kept;
}

void put_screen_back(const KeptScreen& kept) {
  // The function-key line first, through the console that keeps it: showing or hiding
  // it redraws the bottom row, which the cells then overwrite with what stood there.
  bool shown = runtime::peek8(0, FUNCTION_ROW_SHOWN) != 0;
  if (shown != (kept.function_keys_shown != 0)) console_write(shown ? "\x1B[>1h" : "\x1B[>1l");
  for (int cell = 0; cell < SCREEN_CELLS; ++cell) {
    uint16_t offset = uint16_t(cell * 2);
    runtime::poke16(TEXT_VRAM_SEGMENT, offset, kept.codes[size_t(cell)]);
    runtime::poke16(TEXT_VRAM_SEGMENT, uint16_t(ATTRIBUTE_OFFSET + offset), kept.attributes[size_t(cell)]);
  }
  runtime::poke8(0, TEXT_ATTRIBUTE, kept.text_attribute);
  // The console's position and the CRTC's cursor together, so that no interrupt-time
  // output lands between them.
  runtime::InterruptsDisabled guard;
  Regs regs;
  regs.set_ah(CURSOR_ADDRESS);
  regs.dx = uint16_t((kept.cursor_row * TEXT_COLUMNS + kept.cursor_column) * 2);
  runtime::int86(CRT_BIOS, regs);
  runtime::poke8(0, CURSOR_ROW, kept.cursor_row);
  runtime::poke8(0, CURSOR_COLUMN, kept.cursor_column);
}

}  // namespace machine::kmxp
