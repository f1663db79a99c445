// Where the meters lie, what they read of a part record, and how a drawing step
// borrows the GRCG tiles.
#include "display/graphics.h"
#include "screens/meter_steps.h"

namespace screens {
namespace {

constexpr uint16_t RECORD_FLAGS = 0x00;
constexpr uint16_t RECORD_STATE = 0x01;
constexpr uint16_t RECORD_PAN = 0x05;
constexpr uint16_t RECORD_VOLUME = 0x07;
constexpr uint16_t RECORD_PLAY = 0x0E;
constexpr uint16_t RECORD_NOTE = 0x15;

constexpr uint16_t vram_offset(int column, int y) { return uint16_t(display::BYTES_PER_ROW * y + column); }

// Parts A-H, k = 0-7: bar x 144-271 from row 72 + 31k, lamp x 288-319 on rows 74 + 31k
// and the next, keyboard strip from row 80 + 31k.
constexpr int FM_BLOCK_PITCH = 31;
constexpr int FM_BAR_COLUMN = 18, FM_BAR_ROW = 72, FM_BAR_ROWS = 4;
constexpr int FM_LAMP_COLUMN = 36, FM_LAMP_ROW = 74;
constexpr int FM_STRIP_ROW = 80;

// Parts P-W, j = 0-7, four to a row: bar x 24 + 88k (64 dots) on rows 331 and 332 (P-S)
// or 355 and 356 (T-W), lamp from the same x on rows 336 and 337 or 360 and 361.
constexpr int PCM_BLOCKS_PER_ROW = 4;
constexpr int PCM_BLOCK_COLUMNS = 11;
constexpr int PCM_ROW_PITCH = 24;
constexpr int PCM_FIRST_COLUMN = 3, PCM_BAR_ROW = 331, PCM_BAR_ROWS = 2, PCM_LAMP_ROW = 336;

}  // namespace

PartWork read_part_work(runtime::FarPtr record) {
  return {runtime::peek8(record + RECORD_FLAGS), runtime::peek8(record + RECORD_STATE),
          runtime::peek8(record + RECORD_PAN),   runtime::peek8(record + RECORD_VOLUME),
          runtime::peek8(record + RECORD_PLAY),  runtime::peek8(record + RECORD_NOTE)};
}

MeterPlace meter_place(int part) {
  if (part < FM_METER_PARTS) {
    const int dy = FM_BLOCK_PITCH * part;
    return {vram_offset(FM_BAR_COLUMN, FM_BAR_ROW + dy), FM_BAR_BYTES, FM_BAR_ROWS, false,
            vram_offset(FM_LAMP_COLUMN, FM_LAMP_ROW + dy), vram_offset(0, FM_STRIP_ROW + dy)};
  }
  const int j = part - FM_METER_PARTS;
  const int column = PCM_FIRST_COLUMN + PCM_BLOCK_COLUMNS * (j % PCM_BLOCKS_PER_ROW);
  const int dy = PCM_ROW_PITCH * (j / PCM_BLOCKS_PER_ROW);
  return {vram_offset(column, PCM_BAR_ROW + dy), PCM_BAR_BYTES, PCM_BAR_ROWS, true,
          vram_offset(column, PCM_LAMP_ROW + dy), 0};
}

MeterDrawing::~MeterDrawing() {
  runtime::CleanupCalls cleanup;
  for (uint16_t plane = 0; plane < 4; ++plane)
    runtime::out8(display::PORT_GRCG_TILE, runtime::peek8(0, uint16_t(display::BIOS_GRCG_TILE_COPY + plane)));
}

void MeterDrawing::colour(int colour) {
  for (int plane = 0; plane < 4; ++plane) runtime::out8(display::PORT_GRCG_TILE, (colour >> plane) & 1 ? 0xFF : 0x00);
}

}  // namespace screens
