#pragma once
// The driver's own LFOs of a part: the pitch LFO (EC) and the volume LFO (EB). A
// command gives the shape w, the period p (a 16-bit tick counter's reload value) and
// the amplitude a; the command switches the LFO on and starts it from its start values.
// Each tick the counter drops by 1 (wrapping at 16 bits) and the shape moves the value:
//   saw       grows by the step; when the counter reaches 0 it is reloaded (pitch: the
//             value is negated, a jump from +x to −x; volume: the value goes back to
//             its start)
//   square    pitch: set to the current step, which is negated at 0; volume: only at
//             0, the value grows by the step and the step is negated
//   triangle  grows by the current step, which is negated at 0
//   random    only at 0: a new value from the shared random generator
//
// Pitch: the value has 1/65536 of a 1/64 semitone; the step is a/256 of a 1/64
// semitone (a for w 4-7Fh, the same shapes ×256); the offset is the value rounded
// down. Start: saw counter ⌊p/2⌋ value 0, square counter p value 0, triangle counter
// ⌊p/2⌋ value one step, random counter 1 value 0.
// Volume: the value is 16-bit in 1/256 attenuation step, the offset its high byte read
// unsigned, so it only makes quieter. Start: counter p, value −a·p (saw, triangle) or
// −a (square, random), 0 when that is negative.

#include <cstdint>

namespace machine::mxdrv {

// The one random generator of the driver, shared by every random LFO: a 16-bit state,
// 1234h when the driver is loaded and never reset by play.
class LfoRandom {
 public:
  // The next draw, a signed 16-bit number.
  int16_t next() {
    uint32_t x = uint32_t(state_) * 0xC549u + 0x0Cu;
    state_ = uint16_t(x);
    return int16_t(uint16_t(x >> 8));
  }

 private:
  uint16_t state_ = 0x1234;
};

struct LfoShape {
  uint8_t wave = 0;  // the command's w
  uint16_t period = 0;
  int16_t amplitude = 0;
};

class PitchLfo {
 public:
  // EC w p a (w below 80h).
  void configure(const LfoShape& shape) {
    shape_ = shape;
    on_ = true;
    restart();
  }
  // EC with w from 80h: bit 0 switches it on (restarted) or off (offset 0 at once).
  void switch_on(bool on);
  bool on() const { return on_; }
  // Back to the start values (when on).
  void restart();
  // The value to 0, the LFO kept as it is (the LFO delay's start).
  void zero() { value_ = 0; }
  void advance(LfoRandom& random);
  // In 1/64 semitone.
  int32_t offset() const { return on_ ? value_ >> 16 : 0; }

 private:
  LfoShape shape_;
  bool on_ = false;
  uint16_t counter_ = 0;
  int32_t step_ = 0;
  int32_t value_ = 0;
};

class VolumeLfo {
 public:
  // EB w p a (w below 80h).
  void configure(const LfoShape& shape) {
    shape_ = shape;
    on_ = true;
    restart();
  }
  void switch_on(bool on);
  bool on() const { return on_; }
  void restart();
  void zero() { value_ = 0; }
  void advance(LfoRandom& random);
  // In attenuation steps, 0-255.
  uint8_t offset() const { return on_ ? uint8_t(value_ >> 8) : 0; }

 private:
  uint16_t start_value() const;

  LfoShape shape_;
  bool on_ = false;
  uint16_t counter_ = 0;
  int16_t step_ = 0;
  uint16_t value_ = 0;
};

}  // namespace machine::mxdrv
