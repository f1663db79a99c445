#pragma once
// The sequencing state of one track: where it reads, its countdowns, and the settings
// its commands made. The sequencer owns sixteen, one per part.

#include <array>
#include <cstdint>
#include <optional>

#include "machine/mxdrv/lfo.h"
#include "machine/mxdrv/song.h"

namespace machine::mxdrv {

constexpr uint8_t DEFAULT_VOLUME = 8;  // v8
constexpr uint8_t DEFAULT_GATE = 8;    // q8
constexpr uint8_t PAN_BOTH = 3;
constexpr uint8_t DEFAULT_PCM_RATE = 4;   // 15.6 kHz
constexpr uint8_t VOLUME_AT_FORM = 0x80;  // @v: the attenuation itself, plus 80h
constexpr uint8_t GATE_AT_FORM = 0x80;    // @q m, stored as 256 − m

struct Track {
  bool alive = false;              // still being read (not ended)
  bool ended = false;              // read to its end: it goes on as endless rests
  uint32_t position = 0;           // body offset of the next command
  uint16_t duration_left = 0;      // ticks until the next read
  uint16_t gate_left = 0;          // ticks until the key off; 0: none pending
  uint16_t key_on_delay_left = 0;  // ticks until a delayed key on; 0: none pending

  bool keyed = false;        // a note is keyed on
  bool key_on_tick = false;  // a key on happened in this tick
  bool tie_next = false;     // F7 seen: the next note is held into the one after
  bool tie_active = false;   // the note now playing is held into the next
  bool sync_waiting = false;
  bool sync_signal = false;  // a send arrived and was not yet waited for

  uint8_t note = 0;
  std::optional<Voice> voice;
  uint8_t volume = DEFAULT_VOLUME;
  uint8_t gate = DEFAULT_GATE;
  uint8_t pan = PAN_BOTH;
  uint8_t key_on_delay = 0;
  int16_t detune = 0;
  int16_t portamento_next = 0;  // for the next note, in 1/16384 semitone a tick
  int16_t portamento_step = 0;
  int32_t portamento_total = 0;  // 1/16384 semitone since the note began

  PitchLfo pitch_lfo;
  VolumeLfo volume_lfo;
  uint8_t lfo_delay = 0;       // MD: ticks the LFOs wait at each key on; 0 free-running
  uint8_t lfo_delay_left = 0;  // 0: not waiting
  bool opm_lfo_sync = false;   // each key on resets the OPM's LFO
  uint8_t sensitivity = 0;     // PMS/AMS of the last EA set-up

  uint8_t pcm_rate = DEFAULT_PCM_RATE;
  uint8_t key_off_timing = 0;
  uint8_t event = 0;
  uint8_t adpcm_stop_mode = 0;
};

}  // namespace machine::mxdrv
