#pragma once
// The fixed tables of the YM2151: the key-code ROM of the phase generator, the DT1
// offsets, the envelope generator's increment patterns, and the log-sin and exp tables
// of the operators. Built once from the chip's documented values.

#include <array>
#include <cstdint>

namespace machine::sound {

// Pitch positions in 1/64 semitone: 768 to an octave, eight octaves.
constexpr int STEPS_PER_OCTAVE = 768;
constexpr int PITCH_STEPS = 8 * STEPS_PER_OCTAVE;

// DT2 in 1/64 semitone: x1, x1.414, x1.570, x1.731.
constexpr std::array<int, 4> DT2_STEPS{0, 384, 500, 608};

// PMS 0-7: the vibrato's full depth in cents.
constexpr std::array<int, 8> PMS_CENTS{0, 5, 10, 20, 50, 100, 400, 700};

struct OpmTables {
  // Base phase increment for each 1/64 semitone of the top octave, before the shift.
  std::array<uint16_t, STEPS_PER_OCTAVE> key_rom;
  // DT1 1-3 offsets of the phase increment by the 5-bit key code.
  std::array<std::array<uint8_t, 4>, 32> dt1;
  // Attenuation step by rate (0-63) and pattern position (0-7).
  std::array<std::array<uint8_t, 8>, 64> eg_increment;
  // Quarter-wave log-sin over the 10-bit phase, with the sign in bit 15: the mirror
  // and the sign of the other three quarters are folded in.
  std::array<uint16_t, 1024> log_sin;
  // exp table, already shifted left by two: 14-bit magnitude at shift 0.
  std::array<uint16_t, 256> exp;
};

const OpmTables& opm_tables();

}  // namespace machine::sound
