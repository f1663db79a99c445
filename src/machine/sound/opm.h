#pragma once
// The YM2151 (OPM) FM sound chip on a 4 MHz clock: eight channels of four operators,
// one stereo sample every 64 clocks (62,500 Hz).
//
// Registers (op = 8 * slot + channel; slots M1 0, M2 1, C1 2, C2 3, processed in that
// order; channel 7's C2 can be the noise generator):
//   01       ------x-  LFO reset: the LFO stands at phase 0 while set
//   08       -abcdccc  key on / off: a C2, b M2, c C1, d M1; channel
//   0F       x--nnnnn  noise enable (channel 7's C2), noise frequency
//   10-14              timers A, B and their control: the driver counts its ticks on the
//                      virtual clock; the registers are kept, no IRQ is raised here
//   18       ffffffff  LFO frequency LFRQ
//   19       xddddddd  x = 0: AM depth, x = 1: PM depth
//   1B       ab----ww  CT2, CT1 (output pins, not sound), LFO wave: saw square tri noise
//   20+ch    RLfffccc  right, left, M1 feedback, connection (algorithm)
//   28+ch    -ooonnnn  key code: octave, note code
//   30+ch    ffffff--  key fraction, 1/64 semitone
//   38+ch    -ppp--aa  PMS, AMS
//   40+op    -dddmmmm  DT1, MUL          60+op    -ttttttt  TL, 0.75 dB a step
//   80+op    kk-aaaaa  KS, AR            A0+op    a--ddddd  AMS enable, D1R
//   C0+op    dd-ddddd  DT2, D2R          E0+op    llllrrrr  D1L, RR
// Not emulated: CSM key-on from Timer A, the DAC's 10-bit floating-point format.

#include <array>
#include <cstddef>
#include <cstdint>

#include "machine/sound/opm_tables.h"

namespace machine::sound {

constexpr uint32_t OPM_CLOCK_HZ = 4'000'000;
constexpr uint32_t OPM_SAMPLE_RATE_HZ = OPM_CLOCK_HZ / 64;

class Opm {
 public:
  Opm();

  void reset();
  void write(uint8_t reg, uint8_t value);
  uint8_t reg(uint8_t index) const { return regs_[index]; }
  // What an operator adds to its 20-bit phase each sample, with MUL, the detunes and
  // the vibrato of the last sample rendered (slot 0-3 as in the register layout).
  uint32_t phase_increment(int channel, int slot) const {
    return channels_[size_t(channel & 7)].op[size_t(slot & 3)].increment >> 12;
  }
  // Renders `frames` stereo frames, left and right interleaved.
  void generate(int16_t* stereo, size_t frames);

 private:
  enum EgState : uint8_t { ATTACK, DECAY, SUSTAIN, RELEASE };

  struct Operator {
    // The 20-bit phase accumulator in the top 20 bits, so that it wraps by itself;
    // its top 10 bits are the wave position.
    uint32_t phase = 0;
    uint32_t increment = 0;  // likewise shifted
    uint16_t attenuation = 1023;  // the envelope, 0 loudest
    EgState state = RELEASE;
    bool keyed = false;
    bool am_enabled = false;
    uint16_t total_level = 0;  // TL * 8, in envelope units
    uint16_t level = 4092;     // envelope + TL + tremolo, clamped, x4: what the sine adds
    uint16_t sustain_level = 0;
    std::array<uint8_t, 4> rate{};  // by EgState, key scaling included
    uint8_t eg_rate = 0;   // the rate in force: the state's, 0 once it can go no further
    uint32_t eg_mask = 0;  // the envelope steps on the ticks where counter & mask is 0
  };

  struct Channel {
    std::array<Operator, 4> op;  // M1, M2, C1, C2
    int32_t feedback_1 = 0;      // M1's last output
    int32_t feedback_2 = 0;      // and the one before
    int32_t c1_previous = 0;     // C1's last output, for paths into M2
    int pitch_offset = 0;        // LFO vibrato, 1/64 semitone
    uint32_t am_attenuation = 0; // LFO tremolo on operators with AMS enabled
    bool sounding = false;       // false: every operator released and silent
    // The LFO output the two above were made from; UINT32_MAX: make them again.
    uint32_t lfo_seen = UINT32_MAX;
  };

  // What the whole chip does in each sample of a block, before the channels run.
  static constexpr size_t BLOCK_FRAMES = 64;
  struct Block {
    size_t frames = 0;
    std::array<bool, BLOCK_FRAMES> eg_tick;      // the envelopes step before the sample
    std::array<uint32_t, BLOCK_FRAMES> eg_counter;  // with the counter at this
    std::array<uint32_t, BLOCK_FRAMES> lfo;      // AM in bits 0-15, PM + 128 in bits 16-31
    std::array<uint8_t, BLOCK_FRAMES> noise;     // the noise bit
    std::array<int32_t, BLOCK_FRAMES> left;
    std::array<int32_t, BLOCK_FRAMES> right;
  };

  static constexpr int SLOT_M1 = 0;
  static constexpr int SLOT_M2 = 1;
  static constexpr int SLOT_C1 = 2;
  static constexpr int SLOT_C2 = 3;

  uint8_t op_reg(uint8_t base, int channel, int slot) const { return regs_[size_t(base + 8 * slot + channel)]; }
  uint8_t key_code(int channel) const { return regs_[size_t(0x28 + channel)]; }
  uint8_t key_code5(int channel) const;
  uint8_t pan(int channel) const { return regs_[size_t(0x20 + channel)] >> 6; }
  uint8_t connection(int channel) const { return regs_[size_t(0x20 + channel)] & 7; }
  uint8_t feedback(int channel) const { return (regs_[size_t(0x20 + channel)] >> 3) & 7; }
  uint8_t pms(int channel) const { return (regs_[size_t(0x38 + channel)] >> 4) & 7; }
  uint8_t ams(int channel) const { return regs_[size_t(0x38 + channel)] & 3; }
  bool noise_enabled() const { return regs_[0x0F] & 0x80; }
  uint8_t lfo_wave() const { return regs_[0x1B] & 3; }

  // Register decoding (opm.cpp).
  void write_key_on(uint8_t value);
  void update_increments(int channel);
  void update_increment(int channel, int slot);
  void update_rates(int channel, int slot);

  // Envelope generator (opm_envelope.cpp).
  void clock_envelopes(Channel& channel, uint32_t counter);
  // True when the attenuation moved.
  bool clock_envelope(Operator& op, uint32_t counter);
  // Moves on from a finished attack or decay and takes the rate of the state.
  static void settle_envelope(Operator& op);
  // Marks a channel whose operators are all released and silent.
  static void settle_channel(Channel& channel);
  static void update_level(const Channel& channel, Operator& op);
  static void update_levels(Channel& channel);

  // LFO and noise (opm_lfo.cpp).
  void clock_lfo();
  void apply_lfo(Channel& channel, int index, uint32_t lfo);
  void clock_noise();

  // Operators and connections (opm_render.cpp).
  void render_block(int16_t* stereo, size_t frames);
  void prepare_block(Block& block);
  template <int CONNECTION, bool NOISE>
  void render_channel(Channel& channel, int index, Block& block);

  const OpmTables& tables_;
  std::array<uint8_t, 256> regs_{};
  std::array<Channel, 8> channels_{};

  uint32_t eg_counter_ = 0;  // envelope ticks, one every three samples
  uint8_t eg_divider_ = 0;

  uint32_t lfo_counter_ = 0;  // 30 bits; the wave position is its top 8
  uint8_t lfo_position_ = 0;
  bool lfo_changed_ = true;  // a depth or the wave was written
  uint32_t lfo_output_ = 0;  // as Block::lfo
  uint8_t am_depth_ = 0;
  uint8_t pm_depth_ = 0;
  uint32_t lfo_random_ = 1;  // the noise wave's generator
  uint8_t lfo_noise_value_ = 0;

  uint32_t noise_lfsr_ = 1;  // 17 bits
  uint32_t noise_clocks_ = 0;
};

}  // namespace machine::sound
