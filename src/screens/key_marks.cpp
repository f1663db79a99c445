/*
 * Shows the sounding note of a part as a three-dot mark on its keyboard strip. A table built at
 * compile time gives each semitone its byte column and dot masks. Each tick, key_mark_step
 * compares the note with the entry kept in meter.mark, and only a change takes the old mark off
 * and draws the new one.
 */
#include "screens/key_marks.h"

#include "display/graphics.h"
#include "screens/meter_steps.h"

namespace screens {
namespace {

constexpr int STRIP_FIRST_DOT = 8;  // byte column 1
constexpr int WHITE_KEY_PITCH = 6;
constexpr int MARK_DOTS = 0xE000;   // three dots from the left of a 16-dot mask

// Semitones of an octave counted from C: which are white keys.
constexpr bool WHITE_IN_OCTAVE[12] = {true, false, true, false, true, true, false, true, false, true, false, true};
constexpr int STRIP_FIRST_NOTE = 11;  // a B

// Strip dot 7, the first C, is screen dot 15: column 1, shift 7, mask 01C0h, so one dot falls in
// byte 1 and two in byte 2. A shift of at most 7 keeps the three dots within two bytes.
constexpr KeyMarkPosition position_at(int strip_dot, bool white) {
  const int dot = STRIP_FIRST_DOT + strip_dot;
  const uint16_t mask = uint16_t(MARK_DOTS >> (dot % 8));
  const uint8_t high = uint8_t(mask >> 8), low = uint8_t(mask);
  KeyMarkPosition p{uint8_t(dot / 8), {0, 0}, {0, 0}};
  if (white) {
    p.white_mask[0] = high;
    p.white_mask[1] = low;
  } else {
    p.black_mask[0] = high;
    p.black_mask[1] = low;
  }
  return p;
}

constexpr std::array<KeyMarkPosition, KEY_MARK_ENTRIES> build_positions() {
  std::array<KeyMarkPosition, KEY_MARK_ENTRIES> table{};
  // Entry 0 is a white key, so a black key always has one to its left: entry 1 (C) starts at dot
  // 7, entry 2 (C sharp) at 6 * 1 + 4 = 10.
  int white_key = -1;  // the last white key passed
  for (int i = 0; i < KEY_MARK_ENTRIES; ++i) {
    if (WHITE_IN_OCTAVE[(STRIP_FIRST_NOTE + i) % 12]) {
      ++white_key;
      table[size_t(i)] = position_at(WHITE_KEY_PITCH * white_key + 1, true);
    } else {
      table[size_t(i)] = position_at(WHITE_KEY_PITCH * white_key + 4, false);
    }
  }
  return table;
}

}  // namespace

constexpr std::array<KeyMarkPosition, KEY_MARK_ENTRIES> key_mark_positions = build_positions();

namespace {

constexpr uint8_t STATE_SOUNDING = 0x01;

void put_mask(const MeterPlace& place, const KeyMarkPosition& p, int first_row, const uint8_t (&mask)[2]) {
  // Each entry has one empty mask, so callers pass both and only the rows of the key's own kind
  // are written.
  if (mask[0] == 0 && mask[1] == 0) return;
  for (int r = 0; r < MARK_ROWS; ++r) {
    const uint16_t at = uint16_t(place.strip + (first_row + r) * display::BYTES_PER_ROW + p.column);
    runtime::poke8(display::VRAM_SEGMENT, at, mask[0]);
    if (mask[1]) runtime::poke8(display::VRAM_SEGMENT, uint16_t(at + 1), mask[1]);
  }
}

void draw_key_mark(PartMeter& meter, const MeterPlace& place, uint8_t entry) {
  const KeyMarkPosition& p = key_mark_positions[entry];
  MeterDrawing drawing;
  drawing.colour(display::COLOUR_RED);
  put_mask(place, p, MARK_BLACK_FIRST_ROW, p.black_mask);
  put_mask(place, p, MARK_WHITE_FIRST_ROW, p.white_mask);
  meter.mark = entry;
}

}  // namespace

void remove_key_mark(PartMeter& meter, const MeterPlace& place) {
  if (meter.mark == NO_MARK) return;
  const KeyMarkPosition& p = key_mark_positions[meter.mark];
  MeterDrawing drawing;
  drawing.colour(display::COLOUR_BLACK);
  put_mask(place, p, MARK_BLACK_FIRST_ROW, p.black_mask);
  drawing.colour(display::COLOUR_WHITE);
  put_mask(place, p, MARK_WHITE_FIRST_ROW, p.white_mask);
  meter.mark = NO_MARK;
}

void key_mark_step(PartMeter& meter, const PartWork& work, const MeterPlace& place) {
  if (!(work.state & STATE_SOUNDING)) {
    remove_key_mark(meter, place);
    return;
  }
  // Entry 0 is the B left of the first C, so note 0 goes to entry 1.
  const uint8_t entry = uint8_t(work.note + 1);
  if (entry == meter.mark) return;
  remove_key_mark(meter, place);
  // From note 95 up the old mark is gone and none replaces it; meter.mark stays NO_MARK.
  if (entry < KEY_MARKS_SHOWN) draw_key_mark(meter, place, entry);
}

}  // namespace screens
