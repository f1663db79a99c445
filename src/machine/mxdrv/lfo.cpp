/*
 * Steps the pitch and volume LFOs one tick at a time. restart derives the counter, step and value
 * from the stored shape; advance then counts down, reloads the counter at 0 and moves the value by
 * the shape's rule. Both classes do nothing while switched off, and their random shapes draw from
 * the generator the caller passes in.
 */
#include "machine/mxdrv/lfo.h"

namespace machine::mxdrv {

namespace {

constexpr uint8_t WAVE_SAW = 0;
constexpr uint8_t WAVE_SQUARE = 1;
constexpr uint8_t WAVE_TRIANGLE = 2;
constexpr uint8_t WAVE_MASK = 3;
constexpr uint8_t WAVE_COARSE = 4;  // w 4 and above: the step ×256

uint8_t wave_of(const LfoShape& shape) { return shape.wave & WAVE_MASK; }

}  // namespace

void PitchLfo::switch_on(bool on) {
  on_ = on;
  if (on)
    restart();
  else
    value_ = 0;
}

void PitchLfo::restart() {
  if (!on_) return;
  // 32-bit arithmetic as the driver's: the step wraps like its registers.
  step_ = int32_t(uint32_t(int32_t(shape_.amplitude)) << (shape_.wave >= WAVE_COARSE ? 16 : 8));
  switch (wave_of(shape_)) {
    case WAVE_SAW:
      // Half a period first centres the saw on 0: with period 4 it climbs two steps, flips to
      // minus two, then needs four ticks to reach plus two. A period of 0 or 1 gives counter 0,
      // which wraps on the first decrement and turns after 65536 ticks.
      counter_ = uint16_t(shape_.period / 2);
      value_ = 0;
      break;
    case WAVE_SQUARE:
      counter_ = shape_.period;
      value_ = 0;
      break;
    case WAVE_TRIANGLE:
      counter_ = uint16_t(shape_.period / 2);
      value_ = step_;
      break;
    default:
      counter_ = 1;
      value_ = 0;
      break;
  }
}

void PitchLfo::advance(LfoRandom& random) {
  if (!on_) return;
  bool turn = --counter_ == 0;
  if (turn) counter_ = shape_.period;
  switch (wave_of(shape_)) {
    case WAVE_SAW:
      value_ = int32_t(uint32_t(value_) + uint32_t(step_));
      if (turn) value_ = int32_t(0u - uint32_t(value_));
      break;
    case WAVE_SQUARE:
      // The value is taken before the step is negated, so the new sign first shows on the tick
      // after the turn.
      value_ = step_;
      if (turn) step_ = int32_t(0u - uint32_t(step_));
      break;
    case WAVE_TRIANGLE:
      value_ = int32_t(uint32_t(value_) + uint32_t(step_));
      if (turn) step_ = int32_t(0u - uint32_t(step_));
      break;
    default:
      if (turn) value_ = int32_t(random.next()) * int16_t(uint16_t(step_));
      break;
  }
}

void VolumeLfo::switch_on(bool on) {
  on_ = on;
  if (on)
    restart();
  else
    value_ = 0;
}

uint16_t VolumeLfo::start_value() const {
  uint8_t wave = wave_of(shape_);
  int16_t periods = wave == WAVE_SAW || wave == WAVE_TRIANGLE ? int16_t(shape_.period) : int16_t(1);
  // The product is cut to 16 bits before its sign is tested. Amplitude -256 with period 4 starts
  // at 1024, offset 4, and the saw falls to offset 1 before it returns there; amplitude 256 starts
  // at 0.
  auto start = int16_t(uint16_t(0u - uint32_t(uint16_t(shape_.amplitude)) * uint16_t(periods)));
  return start < 0 ? 0 : uint16_t(start);
}

void VolumeLfo::restart() {
  if (!on_) return;
  counter_ = shape_.period;
  step_ = shape_.amplitude;
  value_ = start_value();
}

void VolumeLfo::advance(LfoRandom& random) {
  if (!on_) return;
  bool turn = --counter_ == 0;
  if (turn) counter_ = shape_.period;
  switch (wave_of(shape_)) {
    case WAVE_SAW:
      value_ = turn ? start_value() : uint16_t(value_ + step_);
      break;
    case WAVE_SQUARE:
      if (!turn) break;
      // With either sign of amplitude the value swings between 0 and its magnitude: -256 starts at
      // 256, drops to 0, then rises again.
      value_ = uint16_t(value_ + step_);
      step_ = int16_t(-step_);
      break;
    case WAVE_TRIANGLE:
      value_ = uint16_t(value_ + step_);
      if (turn) step_ = int16_t(-step_);
      break;
    default:
      if (turn) value_ = uint16_t(int32_t(step_) * random.next());
      break;
  }
}

}  // namespace machine::mxdrv
