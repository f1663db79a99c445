#pragma once
// The part meters: level bars, key marks on the keyboards of A-H and left/right lamps,
// drawn at MXDRV's tick by meter_hook from the driver's part records.
//
// The part records (16 of them, A-H then P-W, DX bytes apart from SS:BP), as read:
//   00h  bit 4  restart the level bar from the volume on this tick
//   01h  bit 0  a note sounds: its key is marked (A-H)
//        bit 7  the part's lamp is dark
//   05h         left/right: 40h right half only, 80h left half only, else both
//   07h         volume 0-127, the smaller the longer the bar
//   0Eh         0: the part is idle, its bar off; bit 0: the bar falls one dot a tick
//   15h         note number; the key mark entry is the note number + 1 (mod 256)

#include <cstdint>

#include "runtime/regs.h"

namespace screens {

constexpr int METER_PARTS = 16;      // A-H, P-W
constexpr int FM_METER_PARTS = 8;    // A-H, with keyboards
constexpr int FM_BAR_BYTES = 16;     // 128 dots
constexpr int PCM_BAR_BYTES = 8;     // 64 dots

constexpr uint8_t BAR_OFF = 0xFF;
constexpr uint8_t NO_MARK = 0xFF;
constexpr uint8_t LAMP_DARK = 0xFF;
constexpr uint16_t PATTERN_FULL = 0xFFFF;

// What the meters keep of one part between ticks.
struct PartMeter {
  uint8_t level = 0;               // BAR_OFF, or the level last drawn
  uint8_t bar[FM_BAR_BYTES] = {};  // lit dots, bit 7 of byte 0 the leftmost (P-W: 8 bytes)
  uint8_t mark = NO_MARK;          // key mark entry drawn (A-H)
  uint8_t side = LAMP_DARK;        // left/right value shown
  uint16_t side_pattern = PATTERN_FULL;  // the lamp's pulse step
};

extern PartMeter part_meters[METER_PARTS];
// Hook calls; the loader sets it to 0 just before playback starts.
extern uint16_t meter_ticks;
// The hook MXDRV had before meter_hook: every tick goes on to it.
extern runtime::FarPtr prev_hook;
// The record size the driver handed in last.
extern uint16_t meter_record_bytes;

// MXDRV's tick hook: SS:BP = part record 0, DX = record size. Draws what changed,
// adds 1 to meter_ticks and goes on to prev_hook with BP and DX as received.
void meter_hook(runtime::Regs& regs);

// Every meter dark and its state afresh (levels 0, not off). Called by the main program
// with interrupts enabled.
void meters_reset();

// MXDRV function 0Eh: keeps the current hook in prev_hook and installs meter_hook; the
// removal puts prev_hook back.
void install_meter_hook();
void remove_meter_hook();

}  // namespace screens
