#pragma once
// The fixed tables of the YM2151 built from its documented values: the DT1 offsets,
// the envelope generator's increment patterns, and the log-sin and exp tables of the
// operators. The phase-step ROM is measured, not built: opm_phase_steps.h.

#include <array>
#include <cstddef>
#include <cstdint>

namespace machine::sound {

// Pitch positions in 1/64 semitone: 768 to an octave, eight octaves.
constexpr int STEPS_PER_OCTAVE = 768;
constexpr int PITCH_STEPS = 8 * STEPS_PER_OCTAVE;

// DT2 in 1/64 semitone: x1, x1.414, x1.570, x1.731.
constexpr std::array<int, 4> DT2_STEPS{0, 384, 500, 608};

// Log-sin values reach 2137 and attenuations (x4) 4092; the negative half of the wave
// has its own copy of the amplitude table, NEGATIVE_HALF further on.
constexpr size_t AMPLITUDE_STEPS = 2137 + 4092 + 1;
constexpr uint16_t NEGATIVE_HALF = 8192;

struct OpmTables {
  // DT1 1-3 offsets of the phase increment by the 5-bit key code.
  std::array<std::array<uint8_t, 4>, 32> dt1;
  // Attenuation step by rate (0-63) and pattern position (0-7).
  std::array<std::array<uint8_t, 8>, 64> eg_increment;
  // Quarter-wave log-sin over the 10-bit phase, the mirror of the second and fourth
  // quarters folded in; the negative half of the wave adds NEGATIVE_HALF.
  std::array<uint16_t, 1024> log_sin;
  // The exp table over every shift: the signed 14-bit output for a log-sin entry plus
  // an attenuation (x4). exp[i] = round(1024 * 2^((255 - i) / 256)) gives the low 8
  // bits, the bits above shift it down; from 13 << 8 on it is 0.
  std::array<int16_t, NEGATIVE_HALF + AMPLITUDE_STEPS> amplitude;
};

const OpmTables& opm_tables();

}  // namespace machine::sound
