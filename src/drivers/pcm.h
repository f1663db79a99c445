#pragma once
// The calls of ZINDO, the resident PCM driver (INT F4h), and where its work area is.

#include <cstdint>

#include "runtime/regs.h"

namespace drivers {

// ZINDO's segment (from the INT F4h vector, or the dummy's) and the offset W of its
// work area (function 12h; taken at the main loop's entry).
extern uint16_t pcm_segment;
extern uint16_t pcm_work;
// ZINDO's version number; 0 while it is not resident (the samples are then not sent).
extern uint16_t zindo_version;

// Around W.
constexpr int16_t PCM_WORK_BENCH_RESULT = -4;
constexpr int16_t PCM_WORK_BENCH_COUNT = -2;
constexpr int16_t PCM_WORK_OWNER_TAG = 0;
constexpr int16_t PCM_WORK_BANK_NAME = 6;

constexpr uint8_t PCM_FIRST_SLOT = 100;

// A pair of bytes in DH, DL.
struct PcmPair {
  uint8_t high = 0;
  uint8_t low = 0;
};

// Finds ZINDO through the INT F4h vector ("ZINDO" at ES:BX + 3, a variant byte, then
// the version bytes a, b) and returns a × 100 + b, or 0 when it is not resident.
uint16_t pcm_version();

uint16_t pcm_work_area();
PcmPair pcm_get_volume();
void pcm_set_volume(PcmPair volume);
PcmPair pcm_get_state();
void pcm_set_state(PcmPair state);
PcmPair pcm_get_switches();
void pcm_set_switches(PcmPair switches);
PcmPair pcm_get_effect();
void pcm_clear();
// True when ZINDO refused the bytes (no room).
bool pcm_append(uint8_t slot, runtime::FarPtr data, uint16_t length);
void pcm_discard(uint8_t slot);
// True when ZINDO refused to register the slot.
bool pcm_register(uint8_t slot, bool eight_bit);

}  // namespace drivers
