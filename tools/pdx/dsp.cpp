/*
 * Works out the sine table and the per-sample factors of decays and filters in floating point,
 * rounded to integers.
 */
#include "pdx/dsp.h"

#include <cmath>
#include <numbers>

namespace pdx {
namespace {

constexpr int SINE_BITS = 10;

std::array<int32_t, 1 << SINE_BITS> make_sine_table() {
  std::array<int32_t, 1 << SINE_BITS> table{};
  for (size_t i = 0; i < table.size(); ++i) {
    table[i] = int32_t(std::lround(32767.0 * std::sin(2.0 * std::numbers::pi * double(i) / double(table.size()))));
  }
  return table;
}

// Filled at start-up, so static initialisers in other files must not call sine().
const std::array<int32_t, 1 << SINE_BITS> SINE_TABLE = make_sine_table();

}  // namespace

int32_t sine(uint32_t phase) { return SINE_TABLE[phase >> (32 - SINE_BITS)]; }

Decay::Decay(int time_constant_ms) {
  // At least one sample, so a time constant of 0 does not divide by zero.
  double samples = std::max(1.0, double(time_constant_ms) * RATE_HZ / 1000.0);
  multiplier_ = std::llround(std::exp(-1.0 / samples) * double(int64_t(1) << 30));
}

OnePole::OnePole(int cutoff_hz) {
  coefficient_ = int32_t(std::lround((1.0 - std::exp(-2.0 * std::numbers::pi * cutoff_hz / RATE_HZ)) * 65536.0));
}

}  // namespace pdx
