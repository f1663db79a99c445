#pragma once
// The pieces of the meters: where each part's bar, lamp and keyboard lie, what is
// read from its record, and the three drawing steps. Each step draws with its own
// colours in the GRCG tiles, with interrupts disabled, and leaves the tiles as the BIOS
// copies hold them (the main program's colour) before they are enabled again.

#include <cstdint>

#include "runtime/cpu.h"
#include "screens/meters.h"

namespace screens {

// The bytes of a part record that the meters read.
struct PartWork {
  uint8_t flags;   // 00h
  uint8_t state;   // 01h
  uint8_t pan;     // 05h
  uint8_t volume;  // 07h
  uint8_t play;    // 0Eh
  uint8_t note;    // 15h
};

PartWork read_part_work(runtime::FarPtr record);

// VRAM offsets (80 y + byte column) of one part's meters.
struct MeterPlace {
  uint16_t bar;       // first row of the level bar
  int bar_bytes;      // 16 (A-H) or 8 (P-W)
  int bar_rows;       // 4 or 2
  bool halved;        // P-W: the level is (127 - volume) / 2
  uint16_t lamp;      // upper row of the lamp's left half; the right half follows
  uint16_t strip;     // top row of the keyboard strip, byte column 0 (A-H)
};

MeterPlace meter_place(int part);

// One drawing step: interrupts disabled for its length, the tiles given back from the
// BIOS copies at its end. The mode stays read-modify-write, as the main program keeps it.
class MeterDrawing {
 public:
  MeterDrawing() = default;
  ~MeterDrawing();
  MeterDrawing(const MeterDrawing&) = delete;
  MeterDrawing& operator=(const MeterDrawing&) = delete;

  // The tiles only, never their BIOS copies.
  void colour(int colour);

 private:
  runtime::InterruptsDisabled guard_;
};

// Level bar step, and the bar area turned dark where the bar is not lit.
void level_bar_step(PartMeter& meter, const PartWork& work, const MeterPlace& place);
void erase_bar(const PartMeter& meter, const MeterPlace& place);

// Key mark step (A-H), and the mark taken off again (the key's own colour back).
void key_mark_step(PartMeter& meter, const PartWork& work, const MeterPlace& place);
void remove_key_mark(PartMeter& meter, const MeterPlace& place);

// Side lamp step; `ticks` is meter_ticks before this tick's count.
void side_lamp_step(PartMeter& meter, const PartWork& work, const MeterPlace& place, uint16_t ticks);
void darken_lamp(const MeterPlace& place);

}  // namespace screens
