#include "machine/sound/resampler.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>
#include <stdexcept>

namespace machine::sound {
namespace {

// The modified Bessel function I0, by its power series, to double precision.
double bessel_i0(double x) {
  double sum = 1;
  double term = 1;
  for (int k = 1; term > sum * 1e-17; ++k) {
    term *= (x / (2 * k)) * (x / (2 * k));
    sum += term;
  }
  return sum;
}

// The inner products run over blocks of this many taps, one partial sum per lane, so
// they vectorise without reordering a sum.
constexpr int TAP_BLOCK = 8;

int whole_blocks(int taps) { return (taps + TAP_BLOCK - 1) / TAP_BLOCK * TAP_BLOCK; }

// Inlined into each build of pull(), so it takes that build's instructions.
[[gnu::always_inline]] inline float dot(const float* a, const float* b, int taps) {
  float lanes[TAP_BLOCK] = {};
  for (int m = 0; m < taps; m += TAP_BLOCK) {
    for (int j = 0; j < TAP_BLOCK; ++j) lanes[j] += a[m + j] * b[m + j];
  }
  float sum = 0;
  for (float lane : lanes) sum += lane;
  return sum;
}

}  // namespace

Resampler::Resampler(const ResamplerDesign& design)
    : taps_(whole_blocks(design.taps)),
      input_step_(design.input_rate_hz / std::gcd(design.input_rate_hz, design.output_rate_hz)),
      output_step_(design.output_rate_hz / std::gcd(design.input_rate_hz, design.output_rate_hz)),
      ratio_(double(design.output_rate_hz) / design.input_rate_hz),
      delay_input_frames_(design.taps / 2.0),
      left_(size_t(taps_ - 1), 0.0f),
      right_(size_t(taps_ - 1), 0.0f),
      // Index i is kept as i + taps: the silence before the first input sits at 1..taps-1.
      history_start_(1),
      next_index_(uint64_t(taps_)) {
  if (output_step_ > MAX_PHASES) throw std::invalid_argument("resampler: too many coefficient sets for this ratio");
  coefficients_.resize(size_t(output_step_) * size_t(taps_));
  double cutoff = design.cutoff_hz / design.input_rate_hz;  // cycles per input sample
  double half = design.taps / 2.0;
  double window_norm = bessel_i0(design.kaiser_beta);
  for (uint64_t phase = 0; phase < output_step_; ++phase) {
    float* row = &coefficients_[size_t(phase) * size_t(taps_)];
    double sum = 0;
    for (int m = 0; m < taps_; ++m) {
      // Tap m multiplies input (newest - taps + 1 + m); its distance from the point
      // the output stands at, half the filter behind the newest input. The block padding
      // (the oldest taps) falls outside the window.
      double t = double(phase) / double(output_step_) + (taps_ - 1 - m) - half;
      double x = t / half;
      double window = std::abs(x) < 1 ? bessel_i0(design.kaiser_beta * std::sqrt(1 - x * x)) / window_norm : 0;
      double arg = 2 * cutoff * t;
      double sinc = arg == 0 ? 1 : std::sin(std::numbers::pi * arg) / (std::numbers::pi * arg);
      row[m] = float(2 * cutoff * sinc * window);
      sum += row[m];
    }
    // Each set passes a constant unchanged.
    for (int m = 0; m < taps_; ++m) row[m] = float(row[m] / sum);
  }
}

size_t Resampler::input_needed(size_t outputs) const {
  if (outputs == 0) return 0;
  // The newest input the last of those outputs needs.
  uint64_t last = next_index_ + ((outputs - 1) * input_step_ + next_fraction_) / output_step_;
  uint64_t have = history_start_ + left_.size();  // one past the newest held
  return last >= have ? size_t(last + 1 - have) : 0;
}

void Resampler::push(std::span<const float> stereo) {
  for (size_t i = 0; i + 1 < stereo.size(); i += 2) {
    left_.push_back(stereo[i]);
    right_.push_back(stereo[i + 1]);
  }
}

// The hot loop of the mixer: built twice, for AVX2 where the processor has it. Not
// with clang (the fuzz build): clang 14 gives the dispatcher a name that calls from
// other files do not reach.
#ifndef __clang__
[[gnu::target_clones("arch=x86-64-v3", "default")]]
#endif
void Resampler::pull(float* stereo, size_t outputs) {
  for (size_t k = 0; k < outputs; ++k) {
    const float* row = &coefficients_[size_t(next_fraction_) * size_t(taps_)];
    size_t first = size_t(next_index_ - uint64_t(taps_ - 1) - history_start_);
    stereo[2 * k] = dot(row, &left_[first], taps_);
    stereo[2 * k + 1] = dot(row, &right_[first], taps_);
    next_fraction_ += input_step_;
    next_index_ += next_fraction_ / output_step_;
    next_fraction_ %= output_step_;
  }
  // Drop the history no later output reaches.
  size_t unused = size_t(next_index_ - uint64_t(taps_ - 1) - history_start_);
  if (unused > 4096) {
    left_.erase(left_.begin(), left_.begin() + long(unused));
    right_.erase(right_.begin(), right_.begin() + long(unused));
    history_start_ += unused;
  }
}

double Resampler::delay_output_frames() const { return delay_input_frames_ * ratio_; }

}  // namespace machine::sound
