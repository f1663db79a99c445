// The LFO (tremolo and vibrato for the channels that ask for them) and the noise
// generator that can stand in for channel 7's C2.
#include "machine/sound/opm.h"

namespace machine::sound {
namespace {

enum LfoWave : uint8_t { SAW, SQUARE, TRIANGLE, NOISE };

// 17-bit maximal-length shift register (x^17 + x^14 + 1).
uint32_t step_lfsr(uint32_t lfsr) { return (lfsr >> 1) | (((lfsr ^ (lfsr >> 3)) & 1) << 16); }

// AM wave 0-255 (attenuation) and PM wave -128..127 at position 0-255.
struct LfoLevels {
  int am;
  int pm;
};

LfoLevels lfo_levels(uint8_t wave, int position, uint8_t noise_value) {
  switch (wave) {
    case SAW:
      return {255 - position, int8_t(position)};
    case SQUARE:
      return {position < 128 ? 255 : 0, position < 128 ? 127 : -128};
    case TRIANGLE: {
      int am = position < 128 ? 255 - 2 * position : 2 * position - 256;
      int pm = position < 64 ? 2 * position : position < 192 ? 255 - 2 * position : 2 * position - 512;
      return {am, pm};
    }
    default:
      return {noise_value, int8_t(noise_value)};
  }
}

// The vibrato in 1/64 semitone for the LFO's PM output and a PMS, as the chip shifts
// it: down by 6 - PMS for PMS 1-5, up by PMS - 5 for 6 and 7, rounding down.
int vibrato_offset(int pm, uint8_t pms) {
  if (pms == 0) return 0;
  return pms <= 5 ? pm >> (6 - pms) : pm * (1 << (pms - 5));
}

}  // namespace

void Opm::clock_lfo() {
  if (regs_[0x01] & 0x02) {
    lfo_counter_ = 0;
  } else {
    uint8_t lfrq = regs_[0x18];
    lfo_counter_ = (lfo_counter_ + (uint32_t(16 + (lfrq & 15)) << (lfrq >> 4))) & 0x3FFFFFFF;
  }
  uint8_t position = uint8_t(lfo_counter_ >> 22);
  if (position != lfo_position_) {
    lfo_position_ = position;
    // Eight fresh bits for the noise wave.
    for (int bit = 0; bit < 8; ++bit) lfo_random_ = step_lfsr(lfo_random_);
    lfo_noise_value_ = uint8_t(lfo_random_);
    lfo_changed_ = true;
  }
  if (lfo_changed_) {
    lfo_changed_ = false;
    LfoLevels wave = lfo_levels(lfo_wave(), lfo_position_, lfo_noise_value_);
    uint32_t am = uint32_t(wave.am * am_depth_) >> 7;
    int pm = (wave.pm * pm_depth_) >> 7;
    lfo_output_ = am | uint32_t(pm + 128) << 16;
  }
}

void Opm::apply_lfo(Channel& channel, int index, uint32_t lfo) {
  if (lfo == channel.lfo_seen) return;
  channel.lfo_seen = lfo;
  uint8_t sensitivity = ams(index);
  uint32_t am_attenuation = sensitivity ? (lfo & 0xFFFF) << (sensitivity - 1) : 0;
  if (am_attenuation != channel.am_attenuation) {
    channel.am_attenuation = am_attenuation;
    update_levels(channel);
  }
  int offset = vibrato_offset(int(lfo >> 16) - 128, pms(index));
  if (offset != channel.pitch_offset) {
    channel.pitch_offset = offset;
    update_increments(index);
  }
}

void Opm::clock_noise() {
  uint32_t period_clocks = 32 * (32 - (regs_[0x0F] & 31));
  noise_clocks_ += 64;
  while (noise_clocks_ >= period_clocks) {
    noise_clocks_ -= period_clocks;
    noise_lfsr_ = step_lfsr(noise_lfsr_);
  }
}

}  // namespace machine::sound
