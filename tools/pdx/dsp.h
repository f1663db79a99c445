#pragma once
// Fixed-point building blocks of the drum synthesis, at the bank's 15,625 samples a
// second. Coefficients are worked out once in floating point and rounded; every
// sample is then integer arithmetic, so a bank comes out the same on every host.
// Signals are Q15 (32768 = full scale) held in int32.

#include <array>
#include <cstdint>

namespace pdx {

constexpr int RATE_HZ = 15625;

constexpr int samples_for_ms(int ms) { return int(int64_t(ms) * RATE_HZ / 1000); }

// A sine table lookup by a 32-bit phase.
int32_t sine(uint32_t phase);

// A 32-bit phase that turns at a frequency given in milli-hertz.
class Oscillator {
 public:
  void set_millihertz(int64_t frequency_mhz) {
    increment_ = uint32_t((uint64_t(frequency_mhz) << 32) / (uint64_t(RATE_HZ) * 1000));
  }
  uint32_t advance() {
    uint32_t now = phase_;
    phase_ += increment_;
    return now;
  }
  int32_t sine_wave() { return sine(advance()); }
  int32_t square_wave() { return (advance() & 0x80000000u) ? -32768 : 32767; }

 private:
  uint32_t phase_ = 0;
  uint32_t increment_ = 0;
};

// An exponential fall from full scale with a time constant (to 1/e) in milliseconds.
class Decay {
 public:
  explicit Decay(int time_constant_ms);
  // The level of this sample (Q15), then one sample on.
  int32_t next() {
    int32_t now = int32_t(level_ >> 15);
    level_ = (level_ * multiplier_) >> 30;
    return now;
  }
  void restart() { level_ = int64_t(1) << 30; }

 private:
  int64_t level_ = int64_t(1) << 30;  // Q30
  int64_t multiplier_;                // Q30
};

// White noise from a 32-bit xorshift generator.
class Noise {
 public:
  explicit Noise(uint32_t seed) : state_(seed == 0 ? 0x9E3779B9u : seed) {}
  int32_t next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return int32_t(state_ >> 16) - 32768;
  }

 private:
  uint32_t state_;
};

// One-pole low-pass filter; high() gives what it takes away.
class OnePole {
 public:
  explicit OnePole(int cutoff_hz);
  int32_t low(int32_t x) {
    state_ += (int64_t(x - state_) * coefficient_) >> 16;
    return state_;
  }
  int32_t high(int32_t x) { return x - low(x); }

 private:
  int32_t state_ = 0;
  int32_t coefficient_;  // Q16
};

// Q15 product.
constexpr int32_t q15(int32_t a, int32_t b) { return int32_t((int64_t(a) * b) >> 15); }

}  // namespace pdx
