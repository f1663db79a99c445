// The envelope generator: one tick every three samples, each operator stepping at its
// rate through the increment patterns.
#include <algorithm>

#include "machine/sound/opm.h"

namespace machine::sound {

void Opm::clock_envelopes() {
  ++eg_counter_;
  for (Channel& channel : channels_) {
    for (Operator& op : channel.op) clock_envelope(op);
  }
}

void Opm::clock_envelope(Operator& op) {
  if (op.state == ATTACK && op.attenuation == 0) op.state = DECAY;
  if (op.state == DECAY && op.attenuation >= op.sustain_level) op.state = SUSTAIN;
  if (op.state != ATTACK && op.attenuation >= 1023) return;
  int rate = op.rate[op.state];
  // Slow rates step only on every 2^shift-th tick.
  int shift = rate < 48 ? 11 - (rate >> 2) : 0;
  if (eg_counter_ & ((1u << shift) - 1)) return;
  int increment = tables_.eg_increment[size_t(rate)][(eg_counter_ >> shift) & 7];
  if (increment == 0) return;
  int attenuation = op.attenuation;
  if (op.state == ATTACK) {
    // An exponential approach to 0: the step shrinks with the level.
    attenuation += ((-attenuation - 1) * increment) >> 4;
  } else {
    attenuation = std::min(1023, attenuation + increment);
  }
  op.attenuation = uint16_t(attenuation);
}

}  // namespace machine::sound
