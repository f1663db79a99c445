/*
 * Fills one part's record in the emulated memory from the song state in its track and the computed
 * values in its PartView, clearing the reserved tail so that nothing of the previous record stays.
 */
#include "machine/mxdrv/part_records.h"

#include <algorithm>

#include "machine/mxdrv/part_output.h"

namespace machine::mxdrv {

namespace {

constexpr uint8_t PAN_CODE[4] = {0x00, 0x80, 0x40, 0xC0};
constexpr uint8_t NO_VOICE = 0xFF;
constexpr uint16_t RECORD_RESERVED = 0x19;

// Low byte first whatever the host's byte order or the address's alignment: 1234h is stored as
// 34h, 12h.
void put16(uint8_t* at, uint16_t value) {
  at[0] = uint8_t(value);
  at[1] = uint8_t(value >> 8);
}

}  // namespace

void PartRecords::write(int part, const Track& track, const PartView& view) {
  // Part 2 starts at first_ + 40h. Nothing here checks the part, so it must name one of the
  // table's records.
  uint8_t* record = memory_.ram(first_ + uint32_t(part) * RECORD_BYTES);
  std::fill(record + RECORD_RESERVED, record + RECORD_BYTES, 0);
  bool playing = view.in_use;
  // Only the key-on flag depends on the part being in use; the held and sync flags follow the
  // track alone.
  record[0x00] = uint8_t((playing && track.key_on_tick ? RECORD_FLAG_KEY_ON : 0) |
                         (track.tie_active ? RECORD_FLAG_HELD : 0) | (track.sync_waiting ? RECORD_FLAG_SYNC_WAIT : 0));
  record[0x01] = uint8_t((playing ? 0 : RECORD_STATE_UNUSED) | (playing && view.sounding ? RECORD_STATE_SOUNDING : 0));
  record[0x02] = view.device;
  record[0x03] = track.voice ? track.voice->number() : NO_VOICE;
  record[0x04] = track.volume;
  record[0x05] = PAN_CODE[track.pan & 3];
  record[0x06] = track.gate;
  record[0x07] = view.attenuation;
  put16(record + 0x08, uint16_t(track.position));
  put16(record + 0x0A, track.duration_left);
  put16(record + 0x0C, uint16_t(track.detune));
  record[0x0E] = playing ? RECORD_PLAYING : 0;
  record[0x0F] = track.key_on_delay;
  put16(record + 0x10, view.pitch);
  record[0x12] = opm_key_code(view.pitch);
  record[0x13] = opm_key_fraction(view.pitch);
  record[0x14] = track.pcm_rate;
  record[0x15] = track.note;
  record[0x16] = track.key_off_timing;
  record[0x17] = track.event;
  record[0x18] = track.adpcm_stop_mode;
}

}  // namespace machine::mxdrv
