// The envelope generator: one tick every three samples, each operator stepping at its
// rate through the increment patterns.
#include <algorithm>
#include <array>

#include "machine/sound/opm.h"

namespace machine::sound {
namespace {

// Slow rates step only on every 2^shift-th tick: 11 - rate / 4 below rate 48.
constexpr std::array<uint8_t, 64> EG_SHIFT = [] {
  std::array<uint8_t, 64> shift{};
  for (int rate = 0; rate < 48; ++rate) shift[size_t(rate)] = uint8_t(11 - (rate >> 2));
  return shift;
}();

}  // namespace

void Opm::clock_envelopes(Channel& channel, uint32_t counter) {
  bool moved = false;
  for (Operator& op : channel.op) {
    if (clock_envelope(op, counter)) {
      update_level(channel, op);
      moved = true;
    }
  }
  if (moved) settle_channel(channel);
}

void Opm::settle_channel(Channel& channel) {
  for (const Operator& op : channel.op) {
    if (op.state != RELEASE || op.attenuation < 1023) return;
  }
  // Nothing sounds again until a key on, which starts every phase afresh.
  channel.sounding = false;
  channel.feedback_1 = channel.feedback_2 = channel.c1_previous = 0;
}

void Opm::settle_envelope(Operator& op) {
  if (op.state == ATTACK && op.attenuation == 0) op.state = DECAY;
  if (op.state == DECAY && op.attenuation >= op.sustain_level) op.state = SUSTAIN;
  op.eg_rate = op.state != ATTACK && op.attenuation >= 1023 ? 0 : op.rate[op.state];
  op.eg_mask = (1u << EG_SHIFT[op.eg_rate]) - 1;
}

bool Opm::clock_envelope(Operator& op, uint32_t counter) {
  if (counter & op.eg_mask) return false;
  int increment = tables_.eg_increment[op.eg_rate][(counter >> EG_SHIFT[op.eg_rate]) & 7];
  if (increment == 0) return false;
  int attenuation = op.attenuation;
  if (op.state == ATTACK) {
    // An exponential approach to 0: the step shrinks with the level.
    attenuation += ((-attenuation - 1) * increment) >> 4;
  } else {
    attenuation = std::min(1023, attenuation + increment);
  }
  op.attenuation = uint16_t(attenuation);
  settle_envelope(op);
  return true;
}

void Opm::update_level(const Channel& channel, Operator& op) {
  uint32_t attenuation = op.attenuation + op.total_level + (op.am_enabled ? channel.am_attenuation : 0);
  op.level = uint16_t(std::min<uint32_t>(attenuation, 1023) << 2);
}

void Opm::update_levels(Channel& channel) {
  for (Operator& op : channel.op) update_level(channel, op);
}

}  // namespace machine::sound
