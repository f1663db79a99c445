// The left/right lamp of a part: its halves show the part's pan, lit in full on a
// change and then pulsing down to dark in four steps of 16 ticks, a 64-tick cycle.
#include "display/graphics.h"
#include "display/vram.h"
#include "screens/meter_steps.h"

namespace screens {
namespace {

constexpr uint8_t STATE_LAMP_DARK = 0x80;
constexpr uint8_t PAN_RIGHT_ONLY = 0x40;
constexpr uint8_t PAN_LEFT_ONLY = 0x80;
constexpr int LAMP_HALF_BYTES = 2;
constexpr int LAMP_BYTES = 2 * LAMP_HALF_BYTES;
constexpr int LAMP_ROWS = 2;
constexpr int PULSE_PERIOD_TICKS = 16;
constexpr int PULSE_STEP_TICK = 4;

uint16_t next_pattern(uint16_t pattern) {
  switch (pattern) {
    case 0xFFFF: return 0xAAAA;
    case 0xAAAA: return 0x8888;
    case 0x8888: return 0x0000;
    default: return 0xFFFF;
  }
}

uint16_t rotate_right(uint16_t value) { return uint16_t(value >> 1 | value << 15); }

// One half, both rows: `upper` on the upper row, `lower` on the lower, left byte first.
void put_half(uint16_t at, uint16_t upper, uint16_t lower) {
  const uint8_t rows[LAMP_ROWS][LAMP_HALF_BYTES] = {{uint8_t(upper >> 8), uint8_t(upper)},
                                                    {uint8_t(lower >> 8), uint8_t(lower)}};
  display::vram_copy(at, &rows[0][0], LAMP_HALF_BYTES, LAMP_ROWS);
}

// Full: colour 14 on the halves; a pulse step p: colour 0 where p has a 0 bit, on the
// lower row p turned right by one dot (a chequer at AAAAh, a diagonal at 8888h).
void paint_lamp(const MeterPlace& place, uint8_t side, uint16_t pattern) {
  const bool left = side != PAN_RIGHT_ONLY;
  const bool right = side != PAN_LEFT_ONLY;
  uint16_t upper = 0xFFFF, lower = 0xFFFF;
  MeterDrawing drawing;
  if (pattern == PATTERN_FULL) {
    drawing.colour(display::COLOUR_RED);
  } else {
    drawing.colour(display::COLOUR_BLACK);
    upper = uint16_t(~pattern);
    lower = uint16_t(~rotate_right(pattern));
  }
  if (left) put_half(place.lamp, upper, lower);
  if (right) put_half(uint16_t(place.lamp + LAMP_HALF_BYTES), upper, lower);
}

}  // namespace

void darken_lamp(const MeterPlace& place) {
  MeterDrawing drawing;
  drawing.colour(display::COLOUR_BLACK);
  display::vram_fill(place.lamp, LAMP_BYTES, LAMP_ROWS, 0xFF);
}

void side_lamp_step(PartMeter& meter, const PartWork& work, const MeterPlace& place, uint16_t ticks) {
  if (work.state & STATE_LAMP_DARK) {
    if (meter.side != LAMP_DARK) {
      darken_lamp(place);
      meter.side = LAMP_DARK;
    }
    return;
  }
  if (work.pan != meter.side) {
    darken_lamp(place);
    meter.side = work.pan;
    meter.side_pattern = PATTERN_FULL;
  } else if (ticks % PULSE_PERIOD_TICKS == PULSE_STEP_TICK) {
    meter.side_pattern = next_pattern(meter.side_pattern);
  } else {
    return;
  }
  paint_lamp(place, meter.side, meter.side_pattern);
}

}  // namespace screens
