// Operators, the eight connections and the stereo mix: one sample per 64 clocks.
#include <algorithm>

#include "machine/sound/opm.h"

namespace machine::sound {
namespace {

// From this attenuation (x4) on the exp table's result shifts down to 0.
constexpr uint32_t SILENT_LEVEL = 13 << 8;

}  // namespace

void Opm::generate(int16_t* stereo, size_t frames) {
  for (size_t frame = 0; frame < frames; ++frame) {
    if (++eg_divider_ == 3) {
      eg_divider_ = 0;
      clock_envelopes();
    }
    clock_lfo();
    clock_noise();
    int32_t left = 0;
    int32_t right = 0;
    for (int index = 0; index < 8; ++index) {
      int32_t out = render_channel(channels_[size_t(index)], index);
      uint8_t to = pan(index);
      if (to & 1) left += out;
      if (to & 2) right += out;
    }
    stereo[2 * frame] = int16_t(std::clamp(left, -32768, 32767));
    stereo[2 * frame + 1] = int16_t(std::clamp(right, -32768, 32767));
  }
}

int32_t Opm::render_operator(Operator& op, uint32_t am_attenuation, int32_t modulation) {
  uint32_t phase = op.phase;
  op.phase = (phase + op.increment) & 0xFFFFF;
  uint32_t attenuation = op.attenuation + op.total_level + (op.am_enabled ? am_attenuation : 0);
  uint32_t level = std::min<uint32_t>(attenuation, 1023) << 2;
  if (level >= SILENT_LEVEL) return 0;
  uint32_t entry = tables_.log_sin[((phase >> 10) + uint32_t(modulation)) & 1023];
  level += entry & 0x7FFF;
  int32_t magnitude = tables_.exp[level & 255] >> (level >> 8);
  return entry & 0x8000 ? -magnitude : magnitude;
}

int32_t Opm::render_noise(Operator& op, uint32_t am_attenuation) {
  op.phase = (op.phase + op.increment) & 0xFFFFF;
  uint32_t attenuation = op.attenuation + op.total_level + (op.am_enabled ? am_attenuation : 0);
  // Linear in the attenuation, not through the exp table.
  int32_t level = int32_t(1023 - std::min<uint32_t>(attenuation, 1023)) << 1;
  return noise_lfsr_ & 1 ? -level : level;
}

int32_t Opm::render_channel(Channel& channel, int index) {
  std::array<Operator, 4>& op = channel.op;
  bool silent = true;
  for (const Operator& o : op) silent = silent && o.state == RELEASE && o.attenuation >= 1023;
  if (silent) {
    // Nothing sounds until a key on, which starts every phase afresh.
    channel.feedback_1 = channel.feedback_2 = channel.c1_previous = 0;
    return 0;
  }
  uint32_t am = channel.am_attenuation;
  uint8_t fb = feedback(index);
  int32_t feedback_in = fb ? (channel.feedback_1 + channel.feedback_2) >> (10 - fb) : 0;
  int32_t m1 = render_operator(op[SLOT_M1], am, feedback_in);
  channel.feedback_2 = channel.feedback_1;
  channel.feedback_1 = m1;
  Operator& c2_op = op[SLOT_C2];
  bool noise = index == 7 && noise_enabled();
  auto c2_out = [&](int32_t modulation) { return noise ? render_noise(c2_op, am) : render_operator(c2_op, am, modulation); };

  // M2 is processed before C1: a path from C1 into M2 takes C1's previous sample.
  int32_t m2 = 0;
  int32_t c1 = 0;
  int32_t out = 0;
  switch (connection(index)) {
    case 0:  // M1 -> C1 -> M2 -> C2
      m2 = render_operator(op[SLOT_M2], am, channel.c1_previous >> 1);
      c1 = render_operator(op[SLOT_C1], am, m1 >> 1);
      out = c2_out(m2 >> 1);
      break;
    case 1:  // (M1 + C1) -> M2 -> C2
      m2 = render_operator(op[SLOT_M2], am, (m1 + channel.c1_previous) >> 1);
      c1 = render_operator(op[SLOT_C1], am, 0);
      out = c2_out(m2 >> 1);
      break;
    case 2:  // M1 + (C1 -> M2) -> C2
      m2 = render_operator(op[SLOT_M2], am, channel.c1_previous >> 1);
      c1 = render_operator(op[SLOT_C1], am, 0);
      out = c2_out((m1 + m2) >> 1);
      break;
    case 3:  // (M1 -> C1) + M2 -> C2
      m2 = render_operator(op[SLOT_M2], am, 0);
      c1 = render_operator(op[SLOT_C1], am, m1 >> 1);
      out = c2_out((c1 + m2) >> 1);
      break;
    case 4:  // M1 -> C1, M2 -> C2
      m2 = render_operator(op[SLOT_M2], am, 0);
      c1 = render_operator(op[SLOT_C1], am, m1 >> 1);
      out = c1 + c2_out(m2 >> 1);
      break;
    case 5:  // M1 -> C1, M2, C2
      m2 = render_operator(op[SLOT_M2], am, m1 >> 1);
      c1 = render_operator(op[SLOT_C1], am, m1 >> 1);
      out = c1 + m2 + c2_out(m1 >> 1);
      break;
    case 6:  // M1 -> C1; M2 and C2 alone
      m2 = render_operator(op[SLOT_M2], am, 0);
      c1 = render_operator(op[SLOT_C1], am, m1 >> 1);
      out = c1 + m2 + c2_out(0);
      break;
    default:  // four carriers
      m2 = render_operator(op[SLOT_M2], am, 0);
      c1 = render_operator(op[SLOT_C1], am, 0);
      out = m1 + c1 + m2 + c2_out(0);
      break;
  }
  channel.c1_previous = c1;
  return out;
}

}  // namespace machine::sound
