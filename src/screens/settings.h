#pragma once
// The choices that steer the selector's own behaviour for one run, and the 16-bit
// sample mode beside them.

#include <cstdint>

namespace screens {

struct Settings {
  uint8_t random_play = 0;  // 0: "Select", in queue order; else "Random"
  uint8_t loop_count = 1;   // 0-127 passes auto play waits for
  uint8_t file_sort = 0xFF; // FFh: the list is sorted; 0: directory order
};

extern Settings settings;

// How many samples of a bank stay 16-bit, while `pcm16_limited` is on (option P and
// the controller screen).
extern uint8_t pcm16_count;
extern bool pcm16_limited;

}  // namespace screens
