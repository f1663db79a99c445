#pragma once
// The 16 part records in MXDRV's memory, in the order A-H, P-W, RECORD_BYTES apart,
// rewritten after every tick (and at load, play and stop). The tick hook gets record 0
// at SS:BP and the record size in DX; programs read them in place.
//
//   00h  flags     bit 4 a key on in this tick, bit 3 the note is held by legato,
//                  bit 1 waiting for a sync
//   01h  state     bit 0 a note sounds, bit 7 the part is not in use (no track, ended,
//                  on device 0, or a PCM part switched off)
//   02h  device    the device of A-H (0-11); 0 for P-W
//   03h  voice     the voice number; FFh none yet
//   04h  volume    as the song set it: v 0-15, or 80h + the @v attenuation
//   05h  pan       80h left only, 40h right only, C0h both, 00h off
//   06h  gate      q 1-8, or 256 − m for @q m
//   07h  level     attenuation 0-127 (volume, fade and volume LFO): 0 loudest
//   08h  word      read position in the song body
//   0Ah  word      ticks left of the note or rest
//   0Ch  word      detune, 1/64 semitone (signed)
//   0Eh  play      0 while the part is idle, not in use or ended; 03h while it plays:
//                  bit 1 playing, bit 0 the level bar falls (it decays between key ons)
//   0Fh  delay     key-on delay in ticks
//   10h  word      pitch in 1/64 semitone (note × 64 + 5 + detune, portamento, LFO)
//   12h  KC        key code as the FM channel gets it
//   13h  KF        key fraction (bits 2-7)
//   14h  rate      PCM sample-rate index 0-7 (P-W), as ED set it
//   15h  note      the note number 0-95 of the last note
//   16h  E7 03     key-off timing, as the song set it (kept, no effect here)
//   17h  E7 04     event byte, as the song set it
//   18h  E7 06     ADPCM stop mode, as the song set it
//   19h-1Fh        reserved, 0
// Words are little-endian.

#include <cstdint>

#include "machine/core/memory.h"
#include "machine/mxdrv/track.h"

namespace machine::mxdrv {

constexpr uint16_t RECORD_BYTES = 0x20;

constexpr uint8_t RECORD_FLAG_KEY_ON = 0x10;
constexpr uint8_t RECORD_FLAG_HELD = 0x08;
constexpr uint8_t RECORD_FLAG_SYNC_WAIT = 0x02;
constexpr uint8_t RECORD_STATE_SOUNDING = 0x01;
constexpr uint8_t RECORD_STATE_UNUSED = 0x80;
constexpr uint8_t RECORD_PLAYING = 0x03;

// What the records show of one part beside its track.
struct PartView {
  bool in_use = false;
  bool sounding = false;
  uint8_t device = 0;
  uint8_t attenuation = 0;
  uint16_t pitch = 0;
};

class PartRecords {
 public:
  // `first` is the linear address of record 0.
  PartRecords(Memory& memory, uint32_t first) : memory_(memory), first_(first) {}

  void write(int part, const Track& track, const PartView& view);

 private:
  Memory& memory_;
  uint32_t first_;
};

}  // namespace machine::mxdrv
