// The level bar of a part: it jumps to the part's volume on a restart and falls dot by
// dot while the driver says so; only what changed reaches the screen.
#include <algorithm>

#include "display/graphics.h"
#include "display/vram.h"
#include "screens/meter_steps.h"

namespace screens {
namespace {

constexpr uint8_t FLAG_RESTART = 0x10;
constexpr uint8_t PLAY_FALLING = 0x01;
constexpr uint8_t LOUDEST_VOLUME_STEPS = 127;

// The driver's volume runs 0-127; anything above is taken as 127 (no lit dot), so the
// bar stays inside its area.
uint8_t level_of(const PartWork& work, const MeterPlace& place) {
  const uint8_t level = uint8_t(LOUDEST_VOLUME_STEPS - std::min(work.volume, LOUDEST_VOLUME_STEPS));
  return place.halved ? uint8_t(level / 2) : level;
}

void fill_bar(PartMeter& meter, const MeterPlace& place, uint8_t level) {
  for (int i = 0; i < place.bar_bytes; ++i) {
    const int lit = std::clamp(level - 8 * i, 0, 8);
    meter.bar[i] = uint8_t(0xFF00 >> lit);
  }
}

void clear_bar(PartMeter& meter) { std::fill(std::begin(meter.bar), std::end(meter.bar), uint8_t(0)); }

// Drops the rightmost lit dot: from the last byte towards the first, each shifted left,
// up to and including the first whose leftmost dot was lit.
void shorten_bar(PartMeter& meter, const MeterPlace& place) {
  for (int i = place.bar_bytes - 1; i >= 0; --i) {
    const bool leftmost_lit = meter.bar[i] & 0x80;
    meter.bar[i] = uint8_t(meter.bar[i] << 1);
    if (leftmost_lit) break;
  }
}

void put_bar_rows(const MeterPlace& place, const uint8_t* row) {
  for (int r = 0; r < place.bar_rows; ++r)
    display::vram_copy(uint16_t(place.bar + r * display::BYTES_PER_ROW), row, place.bar_bytes, 1);
}

void draw_bar(const PartMeter& meter, const MeterPlace& place) {
  MeterDrawing drawing;
  drawing.colour(display::COLOUR_RED);
  put_bar_rows(place, meter.bar);
}

}  // namespace

void erase_bar(const PartMeter& meter, const MeterPlace& place) {
  uint8_t dark[FM_BAR_BYTES];
  for (int i = 0; i < place.bar_bytes; ++i) dark[i] = uint8_t(~meter.bar[i]);
  MeterDrawing drawing;
  drawing.colour(display::COLOUR_BLACK);
  put_bar_rows(place, dark);
}

void level_bar_step(PartMeter& meter, const PartWork& work, const MeterPlace& place) {
  bool restart = true;
  if (meter.level == BAR_OFF) {
    if (work.play == 0) return;
  } else if (work.play == 0) {
    meter.level = BAR_OFF;
    clear_bar(meter);
    erase_bar(meter, place);
    return;
  } else {
    // Without a restart the erase turns dark only the dot dropped on the last tick.
    restart = work.flags & FLAG_RESTART;
    if (restart) clear_bar(meter);
    erase_bar(meter, place);
  }
  if (restart) {
    meter.level = level_of(work, place);
    fill_bar(meter, place, meter.level);
    draw_bar(meter, place);
  }
  // The screen follows on the next tick's erase.
  if (work.play & PLAY_FALLING) shorten_bar(meter, place);
}

}  // namespace screens
