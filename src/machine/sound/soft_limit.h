#pragma once
// The last stage of the mix before 16 bits. Up to the knee a sample passes as it is;
// beyond it the swing bends smoothly towards full scale and stays short of it, so a
// mix that still overshoots is rounded off rather than cut flat, and no sum wraps.

#include <cmath>

namespace machine::sound {

constexpr float SOFT_LIMIT_KNEE = 24576.0f;  // three quarters of full scale
// The bend's asymptote, one below full scale: even a sum far above it rounds to 32766.
constexpr float SOFT_LIMIT_CEILING = 32766.0f;

inline float soft_limit(float sample) {
  float magnitude = std::abs(sample);
  if (magnitude <= SOFT_LIMIT_KNEE) return sample;
  // u / sqrt(1 + u^2) of the part over the knee, in units of the room left: it leaves
  // the knee at slope 1, so the bend starts without a corner, and only a sum of some
  // 800,000 comes within half a step of the ceiling.
  constexpr float ROOM = SOFT_LIMIT_CEILING - SOFT_LIMIT_KNEE;
  float over = magnitude - SOFT_LIMIT_KNEE;
  return std::copysign(SOFT_LIMIT_KNEE + ROOM * over / std::sqrt(ROOM * ROOM + over * over), sample);
}

}  // namespace machine::sound
