#pragma once
// The driver's own LFOs of a track (pitch and volume), stepped once per tick from the
// key on, after the track's LFO delay. A command gives the wave w, the period p in
// ticks and the step s per tick in 1/256 units; the depth is A = s × ⌊p / 2⌋ and x the
// tick within the period:
//   0 saw       −A + s·x, rising through the period and falling back at its end
//   1 square    +A for the first half of the period, −A for the second
//   2 triangle  from −A up to +A over the first half, back down over the second
//   3 random    a new value in −A..+A at the start of each period
// The value is read in whole units (1/64 semitone of pitch, or attenuation steps).

#include <cstdint>

namespace machine::mxdrv {

class SoftLfo {
 public:
  void configure(uint8_t wave, uint16_t period_ticks, int16_t step);
  void set_enabled(bool on) { enabled_ = on && configured_; }
  // At key on: the wave starts again from its first tick.
  void restart() {
    tick_ = 0;
    value_ = 0;
  }
  void advance();
  // The current offset in whole units; 0 while off.
  int32_t offset() const { return enabled_ ? int32_t(value_ / 256) : 0; }

 private:
  uint32_t next_random();

  bool configured_ = false;
  bool enabled_ = false;
  uint8_t wave_ = 0;
  uint16_t period_ticks_ = 1;
  int64_t step_ = 0;
  uint32_t tick_ = 0;
  int64_t value_ = 0;
  uint16_t random_ = 0xACE1;
};

}  // namespace machine::mxdrv
