// Operators, the eight connections and the stereo mix: one sample per 64 clocks.
//
// The chip is rendered in blocks: first what is common to all channels for each
// sample of the block (envelope ticks, LFO, noise), then each channel through the
// whole block with its connection fixed, then the mix. Register writes fall between
// blocks, so this gives the same samples as going sample by sample.
#include <algorithm>

#include "machine/sound/opm.h"

namespace machine::sound {

void Opm::generate(int16_t* stereo, size_t frames) {
  while (frames > 0) {
    size_t count = std::min(frames, BLOCK_FRAMES);
    render_block(stereo, count);
    stereo += 2 * count;
    frames -= count;
  }
}

void Opm::prepare_block(Block& block) {
  for (size_t i = 0; i < block.frames; ++i) {
    block.eg_tick[i] = ++eg_divider_ == 3;
    if (block.eg_tick[i]) {
      eg_divider_ = 0;
      ++eg_counter_;
    }
    block.eg_counter[i] = eg_counter_;
    clock_lfo();
    block.lfo[i] = lfo_output_;
    clock_noise();
    block.noise[i] = noise_lfsr_ & 1;
  }
  std::fill_n(block.left.begin(), block.frames, 0);
  std::fill_n(block.right.begin(), block.frames, 0);
}

void Opm::render_block(int16_t* stereo, size_t frames) {
  using Renderer = void (Opm::*)(Channel&, int, Block&);
  static constexpr std::array<Renderer, 8> RENDERERS{
      &Opm::render_channel<0, false>, &Opm::render_channel<1, false>, &Opm::render_channel<2, false>,
      &Opm::render_channel<3, false>, &Opm::render_channel<4, false>, &Opm::render_channel<5, false>,
      &Opm::render_channel<6, false>, &Opm::render_channel<7, false>};
  static constexpr std::array<Renderer, 8> NOISE_RENDERERS{
      &Opm::render_channel<0, true>, &Opm::render_channel<1, true>, &Opm::render_channel<2, true>,
      &Opm::render_channel<3, true>, &Opm::render_channel<4, true>, &Opm::render_channel<5, true>,
      &Opm::render_channel<6, true>, &Opm::render_channel<7, true>};

  Block block;
  block.frames = frames;
  prepare_block(block);
  for (int index = 0; index < 8; ++index) {
    Channel& channel = channels_[size_t(index)];
    if (!channel.sounding) continue;
    bool noise = index == 7 && noise_enabled();
    (this->*(noise ? NOISE_RENDERERS : RENDERERS)[connection(index)])(channel, index, block);
  }
  // The chip's own limit: the channels' sum goes to the DAC clamped to 16 bits.
  for (size_t i = 0; i < frames; ++i) {
    stereo[2 * i] = int16_t(std::clamp(block.left[i], -32768, 32767));
    stereo[2 * i + 1] = int16_t(std::clamp(block.right[i], -32768, 32767));
  }
}

template <int CONNECTION, bool NOISE>
void Opm::render_channel(Channel& channel, int index, Block& block) {
  const int16_t* amplitude = tables_.amplitude.data();
  const uint16_t* log_sin = tables_.log_sin.data();
  Operator& m1_op = channel.op[SLOT_M1];
  Operator& m2_op = channel.op[SLOT_M2];
  Operator& c1_op = channel.op[SLOT_C1];
  Operator& c2_op = channel.op[SLOT_C2];
  // The phases in locals, so the loop keeps them in registers; the envelope and the
  // LFO change levels and increments, never the phases.
  uint32_t m1_phase = m1_op.phase;
  uint32_t m2_phase = m2_op.phase;
  uint32_t c1_phase = c1_op.phase;
  uint32_t c2_phase = c2_op.phase;
  // One operator's output for the phase modulation `modulation`.
  auto out = [amplitude, log_sin](const Operator& op, uint32_t& phase, int32_t modulation) -> int32_t {
    uint32_t position = ((phase >> 22) + uint32_t(modulation)) & 1023;
    phase += op.increment;
    return amplitude[log_sin[position] + op.level];
  };
  auto c2_out = [&](int32_t modulation, size_t i) -> int32_t {
    if constexpr (NOISE) {
      c2_phase += c2_op.increment;
      // Linear in the attenuation, not through the exp table.
      int32_t noise_level = int32_t(4092 - c2_op.level) >> 1;
      return block.noise[i] ? -noise_level : noise_level;
    } else {
      return out(c2_op, c2_phase, modulation);
    }
  };

  uint8_t fb = feedback(index);
  int fb_shift = 10 - fb;
  int32_t fb_mask = fb ? -1 : 0;
  uint8_t to = pan(index);
  int32_t feedback_1 = channel.feedback_1;
  int32_t feedback_2 = channel.feedback_2;
  int32_t c1_previous = channel.c1_previous;
  for (size_t i = 0; i < block.frames; ++i) {
    if (block.eg_tick[i]) {
      clock_envelopes(channel, block.eg_counter[i]);
      if (!channel.sounding) break;
    }
    if (block.lfo[i] != channel.lfo_seen) apply_lfo(channel, index, block.lfo[i]);

    int32_t m1 = out(m1_op, m1_phase, ((feedback_1 + feedback_2) >> fb_shift) & fb_mask);
    feedback_2 = feedback_1;
    feedback_1 = m1;
    // M2 is processed before C1: a path from C1 into M2 takes C1's previous sample.
    int32_t m2;
    int32_t c1;
    int32_t sum;
    if constexpr (CONNECTION == 0) {  // M1 -> C1 -> M2 -> C2
      m2 = out(m2_op, m2_phase, c1_previous >> 1);
      c1 = out(c1_op, c1_phase, m1 >> 1);
      sum = c2_out(m2 >> 1, i);
    } else if constexpr (CONNECTION == 1) {  // (M1 + C1) -> M2 -> C2
      m2 = out(m2_op, m2_phase, (m1 + c1_previous) >> 1);
      c1 = out(c1_op, c1_phase, 0);
      sum = c2_out(m2 >> 1, i);
    } else if constexpr (CONNECTION == 2) {  // M1 + (C1 -> M2) -> C2
      m2 = out(m2_op, m2_phase, c1_previous >> 1);
      c1 = out(c1_op, c1_phase, 0);
      sum = c2_out((m1 + m2) >> 1, i);
    } else if constexpr (CONNECTION == 3) {  // (M1 -> C1) + M2 -> C2
      m2 = out(m2_op, m2_phase, 0);
      c1 = out(c1_op, c1_phase, m1 >> 1);
      sum = c2_out((c1 + m2) >> 1, i);
    } else if constexpr (CONNECTION == 4) {  // M1 -> C1, M2 -> C2
      m2 = out(m2_op, m2_phase, 0);
      c1 = out(c1_op, c1_phase, m1 >> 1);
      sum = c1 + c2_out(m2 >> 1, i);
    } else if constexpr (CONNECTION == 5) {  // M1 -> C1, M2, C2
      m2 = out(m2_op, m2_phase, m1 >> 1);
      c1 = out(c1_op, c1_phase, m1 >> 1);
      sum = c1 + m2 + c2_out(m1 >> 1, i);
    } else if constexpr (CONNECTION == 6) {  // M1 -> C1; M2 and C2 alone
      m2 = out(m2_op, m2_phase, 0);
      c1 = out(c1_op, c1_phase, m1 >> 1);
      sum = c1 + m2 + c2_out(0, i);
    } else {  // four carriers
      m2 = out(m2_op, m2_phase, 0);
      c1 = out(c1_op, c1_phase, 0);
      sum = m1 + c1 + m2 + c2_out(0, i);
    }
    c1_previous = c1;
    if (to & 1) block.left[i] += sum;
    if (to & 2) block.right[i] += sum;
  }
  m1_op.phase = m1_phase;
  m2_op.phase = m2_phase;
  c1_op.phase = c1_phase;
  c2_op.phase = c2_phase;
  if (channel.sounding) {
    channel.feedback_1 = feedback_1;
    channel.feedback_2 = feedback_2;
    channel.c1_previous = c1_previous;
  }
}

}  // namespace machine::sound
