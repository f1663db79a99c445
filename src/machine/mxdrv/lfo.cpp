#include "machine/mxdrv/lfo.h"

#include <algorithm>

namespace machine::mxdrv {

namespace {
constexpr uint8_t WAVE_SAW = 0;
constexpr uint8_t WAVE_SQUARE = 1;
constexpr uint8_t WAVE_TRIANGLE = 2;
}  // namespace

void SoftLfo::configure(uint8_t wave, uint16_t period_ticks, int16_t step) {
  configured_ = true;
  enabled_ = true;
  wave_ = wave & 3;
  period_ticks_ = std::max<uint16_t>(period_ticks, 1);
  step_ = step;
  tick_ = 0;
  value_ = 0;
}

void SoftLfo::advance() {
  if (!enabled_) return;
  int64_t half = period_ticks_ / 2;
  int64_t depth = step_ * half;
  int64_t x = tick_ % period_ticks_;
  switch (wave_) {
    case WAVE_SAW:
      value_ = -depth + step_ * x;
      break;
    case WAVE_SQUARE:
      value_ = x < half ? depth : -depth;
      break;
    case WAVE_TRIANGLE:
      value_ = x < half ? -depth + 2 * step_ * x : depth - 2 * step_ * (x - half);
      break;
    default: {
      int64_t magnitude = depth < 0 ? -depth : depth;
      if (x == 0) value_ = -magnitude + int64_t(next_random() % uint64_t(2 * magnitude + 1));
      break;
    }
  }
  ++tick_;
}

uint32_t SoftLfo::next_random() {
  // 16-bit Galois LFSR: the same song plays the same way every time.
  random_ = uint16_t((random_ >> 1) ^ ((random_ & 1u) ? 0xB400u : 0u));
  return random_;
}

}  // namespace machine::mxdrv
