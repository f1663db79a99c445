/*
 * Decodes register writes into the values the envelope, LFO and rendering code work from: phase
 * increments, envelope rates, levels and key states. A write is stored in the register array
 * first, because the helpers that recompute the dependent values read their fields back from it.
 * Reset rebuilds the rates and increments from cleared registers in the same way.
 */
#include "machine/sound/opm.h"

#include <algorithm>

#include "machine/sound/opm_phase_steps.h"

namespace machine::sound {
namespace {

// Register 08h: bits 3-6 key M1, C1, M2, C2.
constexpr std::array<int, 4> KEY_BIT_SLOTS{0, 2, 1, 3};

// The phase step of a 1/64-semitone pitch position over the eight octaves: the ROM's
// entry, shifted down from octave 7. A position pushed past either end by DT2 or the
// vibrato stays at the end.
uint32_t base_increment(int position) {
  position = std::clamp(position, 0, PITCH_STEPS - 1);
  // Each octave down halves the step: octave 7 shifts by 0, octave 4 by 3.
  return PHASE_STEPS[size_t(position % STEPS_PER_OCTAVE)] >> (7 - position / STEPS_PER_OCTAVE);
}

}  // namespace

Opm::Opm() : tables_(opm_tables()) { reset(); }

void Opm::reset() {
  regs_ = {};
  channels_ = {};
  eg_counter_ = 0;
  eg_divider_ = 0;
  lfo_counter_ = 0;
  lfo_position_ = 0;
  lfo_changed_ = true;
  lfo_output_ = 0;
  am_depth_ = 0;
  pm_depth_ = 0;
  // The shift registers start at 1 because one holding 0 would stay at 0.
  lfo_random_ = 1;
  lfo_noise_value_ = 0;
  noise_lfsr_ = 1;
  noise_clocks_ = 0;
  for (int channel = 0; channel < 8; ++channel) {
    for (int slot = 0; slot < 4; ++slot) update_rates(channel, slot);
    update_increments(channel);
  }
}

void Opm::write(uint8_t reg, uint8_t value) {
  regs_[reg] = value;
  if (reg == 0x19) {
    // Two latches behind one address.
    (value & 0x80 ? pm_depth_ : am_depth_) = value & 0x7F;
    lfo_changed_ = true;
    return;
  }
  int channel = reg & 7;
  int slot = (reg >> 3) & 3;
  if (reg == 0x08) {
    write_key_on(value);
  } else if (reg == 0x18 || reg == 0x1B) {
    lfo_changed_ = true;
  } else if (reg >= 0x28 && reg < 0x38) {
    update_increments(channel);
    for (int s = 0; s < 4; ++s) update_rates(channel, s);
  } else if (reg >= 0x38 && reg < 0x40) {
    // No LFO output has this value, so apply_lfo works out the channel's tremolo and vibrato
    // afresh.
    channels_[size_t(channel)].lfo_seen = UINT32_MAX;
  } else if (reg >= 0x40 && reg < 0x60) {
    update_increment(channel, slot);
  } else if (reg >= 0x60 && reg < 0x80) {
    Channel& ch = channels_[size_t(channel)];
    ch.op[size_t(slot)].total_level = uint16_t((value & 0x7F) << 3);
    update_level(ch, ch.op[size_t(slot)]);
  } else if (reg >= 0x80 && reg < 0xC0) {
    update_rates(channel, slot);
    // A0-BF also holds the tremolo enable, which changes the level at once.
    update_level(channels_[size_t(channel)], channels_[size_t(channel)].op[size_t(slot)]);
  } else if (reg >= 0xC0) {
    update_rates(channel, slot);
    update_increment(channel, slot);
  }
}

void Opm::write_key_on(uint8_t value) {
  Channel& channel = channels_[value & 7];
  for (size_t bit = 0; bit < 4; ++bit) {
    Operator& op = channel.op[size_t(KEY_BIT_SLOTS[bit])];
    bool on = (value >> (3 + bit)) & 1;
    // Only a change of key state acts; keying an operator that is already on does not restart it.
    if (on && !op.keyed) {
      // The attack starts from the level the envelope has now.
      op.phase = 0;
      op.state = ATTACK;
      // The fastest attacks take no time: settle_envelope below then moves straight on to the
      // decay.
      if (op.rate[ATTACK] >= 62) op.attenuation = 0;
      update_level(channel, op);
      channel.sounding = true;
    } else if (!on && op.keyed) {
      op.state = RELEASE;
    }
    op.keyed = on;
    settle_envelope(op);
  }
  settle_channel(channel);
}

// Octave and the top two note bits: key code 4Ah gives 4 * 4 + 2 = 18.
uint8_t Opm::key_code5(int channel) const {
  uint8_t kc = key_code(channel);
  return uint8_t(((kc >> 4) & 7) * 4 + ((kc & 15) >> 2));
}

void Opm::update_increments(int channel) {
  for (int slot = 0; slot < 4; ++slot) update_increment(channel, slot);
}

void Opm::update_increment(int channel, int slot) {
  uint8_t kc = key_code(channel);
  int note = kc & 15;
  // Note codes skip a value in every four: 4 becomes semitone 3 and 14 becomes 11.
  int semitone = note - (note >> 2);
  int position = ((kc >> 4) & 7) * STEPS_PER_OCTAVE + semitone * 64 + (regs_[size_t(0x30 + channel)] >> 2) +
                 DT2_STEPS[op_reg(0xC0, channel, slot) >> 6] + channels_[size_t(channel)].pitch_offset;
  uint8_t dt1_mul = op_reg(0x40, channel, slot);
  // Bit 2 is the sign of the detune, the low two bits its size.
  int dt1 = (dt1_mul >> 4) & 7;
  int detune = tables_.dt1[key_code5(channel)][size_t(dt1 & 3)];
  int increment = int(base_increment(position)) + (dt1 & 4 ? -detune : detune);
  int mul = dt1_mul & 15;
  // MUL 0 means one half.
  increment = mul ? increment * mul : increment >> 1;
  channels_[size_t(channel)].op[size_t(slot)].increment = uint32_t(increment) << 12;
}

void Opm::update_rates(int channel, int slot) {
  Operator& op = channels_[size_t(channel)].op[size_t(slot)];
  uint8_t ks_ar = op_reg(0x80, channel, slot);
  uint8_t ams_d1r = op_reg(0xA0, channel, slot);
  uint8_t dt2_d2r = op_reg(0xC0, channel, slot);
  uint8_t d1l_rr = op_reg(0xE0, channel, slot);
  // KS 0 to 3 shifts by 3 to 0, so key code 18 adds 2 at KS 0 and 18 at KS 3.
  int key_scale = key_code5(channel) >> (3 - (ks_ar >> 6));
  // Rate 0 stays 0 whatever the key; 20 with a key scale of 2 gives 42.
  auto rate = [key_scale](int r) { return uint8_t(r ? std::min(63, 2 * r + key_scale) : 0); };
  op.rate[ATTACK] = rate(ks_ar & 31);
  op.rate[DECAY] = rate(ams_d1r & 31);
  op.rate[SUSTAIN] = rate(dt2_d2r & 31);
  op.rate[RELEASE] = uint8_t(std::min(63, 4 * (d1l_rr & 15) + 2 + key_scale));
  int d1l = d1l_rr >> 4;
  // D1L 14 gives 448, but 15 jumps to 992.
  op.sustain_level = uint16_t((d1l == 15 ? 31 : d1l) * 32);
  op.am_enabled = ams_d1r & 0x80;
  // The new sustain level may already be passed, and the rate in force is a copy that must be
  // refreshed.
  settle_envelope(op);
}

}  // namespace machine::sound
