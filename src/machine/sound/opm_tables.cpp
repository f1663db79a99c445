/*
 * Builds the operator and envelope lookup tables once, on the first call of opm_tables(), and
 * returns the same constant object from then on. The wave and exp tables work as a pair: a log_sin
 * entry plus an attenuation is the index into amplitude, so scaling is an addition and the sign
 * travels in the index.
 */
#include "machine/sound/opm_tables.h"

#include <cmath>
#include <numbers>

namespace machine::sound {
namespace {

// DT1 = 1, 2, 3 by the 5-bit key code; DT1 4-7 are the negatives of 0-3.
constexpr std::array<std::array<uint8_t, 3>, 32> DT1_BY_KEY{{
    {0, 1, 2},  {0, 1, 2},  {0, 1, 2},  {0, 1, 2},  {1, 2, 2},  {1, 2, 3},  {1, 2, 3},  {1, 2, 3},
    {1, 2, 4},  {1, 3, 4},  {1, 3, 4},  {1, 3, 5},  {2, 4, 5},  {2, 4, 6},  {2, 4, 6},  {2, 5, 7},
    {2, 5, 8},  {3, 6, 8},  {3, 6, 9},  {3, 7, 10}, {4, 8, 11}, {4, 8, 12}, {4, 9, 13}, {5, 10, 14},
    {5, 11, 16}, {6, 12, 17}, {6, 13, 19}, {7, 14, 20}, {8, 16, 22}, {8, 16, 22}, {8, 16, 22}, {8, 16, 22},
}};

// Patterns of rates 8-47 by rate & 3.
constexpr std::array<std::array<uint8_t, 8>, 4> SLOW_PATTERNS{{
    {0, 1, 0, 1, 0, 1, 0, 1},
    {0, 1, 0, 1, 1, 1, 0, 1},
    {0, 1, 1, 1, 0, 1, 1, 1},
    {0, 1, 1, 1, 1, 1, 1, 1},
}};
// Patterns of rates 48-59 by rate & 3, in units of b (1, 2, 4).
constexpr std::array<std::array<uint8_t, 8>, 4> FAST_PATTERNS{{
    {1, 1, 1, 1, 1, 1, 1, 1},
    {1, 1, 1, 2, 1, 1, 1, 2},
    {1, 2, 1, 2, 1, 2, 1, 2},
    {1, 2, 2, 2, 1, 2, 2, 2},
}};

// Rates 0 and 1 never step, and 60-63 step by 8 at every position. Rate 53, for example, takes row
// 1 with b = 2, giving 2, 2, 2, 4 twice.
std::array<uint8_t, 8> eg_pattern(int rate) {
  if (rate < 2) return {};
  if (rate < 6) return SLOW_PATTERNS[0];
  if (rate < 8) return SLOW_PATTERNS[2];
  if (rate < 48) return SLOW_PATTERNS[size_t(rate & 3)];
  if (rate < 60) {
    std::array<uint8_t, 8> pattern = FAST_PATTERNS[size_t(rate & 3)];
    int b = 1 << ((rate - 48) >> 2);
    for (uint8_t& step : pattern) step = uint8_t(step * b);
    return pattern;
  }
  std::array<uint8_t, 8> full;
  full.fill(8);
  return full;
}

OpmTables build() {
  OpmTables t{};
  for (size_t key = 0; key < 32; ++key) {
    t.dt1[key] = {0, DT1_BY_KEY[key][0], DT1_BY_KEY[key][1], DT1_BY_KEY[key][2]};
  }
  for (int rate = 0; rate < 64; ++rate) t.eg_increment[size_t(rate)] = eg_pattern(rate);
  for (int phase = 0; phase < 1024; ++phase) {
    int quarter = phase & 255;
    if (phase & 256) quarter ^= 255;
    // The half-step offset keeps the sine above 0, so the logarithm stays finite: quarter 0 gives
    // 2137, quarter 255 gives 0.
    double level = -std::log2(std::sin((quarter + 0.5) * std::numbers::pi / 512.0)) * 256.0;
    t.log_sin[size_t(phase)] = uint16_t(std::lround(level) + ((phase & 512) ? NEGATIVE_HALF : 0));
  }
  for (size_t level = 0; level < AMPLITUDE_STEPS; ++level) {
    int exp = int(std::lround(1024.0 * std::exp2((255 - int(level & 255)) / 256.0)));
    // Level 0 gives 2042 << 2 = 8168, level 256 half of that, 4084.
    auto magnitude = int16_t(level < 4096 ? (exp << 2) >> (level >> 8) : 0);
    t.amplitude[level] = magnitude;
    t.amplitude[NEGATIVE_HALF + level] = int16_t(-magnitude);
  }
  return t;
}

}  // namespace

const OpmTables& opm_tables() {
  static const OpmTables tables = build();
  return tables;
}

}  // namespace machine::sound
