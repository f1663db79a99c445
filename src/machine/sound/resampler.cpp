#include "machine/sound/resampler.h"

#include <cmath>
#include <numbers>
#include <numeric>

namespace machine::sound {
namespace {

// The modified Bessel function I0, by its power series.
double bessel_i0(double x) {
  double sum = 1;
  double term = 1;
  for (int k = 1; k < 40; ++k) {
    term *= (x / (2 * k)) * (x / (2 * k));
    sum += term;
  }
  return sum;
}

}  // namespace

Resampler::Resampler(const ResamplerDesign& design)
    : taps_(design.taps),
      input_step_(design.input_rate_hz / std::gcd(design.input_rate_hz, design.output_rate_hz)),
      output_step_(design.output_rate_hz / std::gcd(design.input_rate_hz, design.output_rate_hz)),
      ratio_(double(design.output_rate_hz) / design.input_rate_hz),
      coefficients_(size_t(PHASES + 1) * size_t(design.taps)),
      left_(size_t(design.taps - 1), 0.0f),
      right_(size_t(design.taps - 1), 0.0f),
      // Index i is kept as i + taps: the silence before the first input sits at 1..taps-1.
      history_start_(1),
      next_index_(uint64_t(design.taps)),
      row_(size_t(design.taps)) {
  double cutoff = design.cutoff_hz / design.input_rate_hz;  // cycles per input sample
  double half = taps_ / 2.0;
  double window_norm = bessel_i0(design.kaiser_beta);
  for (int phase = 0; phase <= PHASES; ++phase) {
    float* row = &coefficients_[size_t(phase) * size_t(taps_)];
    double sum = 0;
    for (int m = 0; m < taps_; ++m) {
      // Tap m multiplies input (newest - taps + 1 + m); its distance from the point
      // the output stands at, half the filter behind the newest input.
      double t = double(phase) / PHASES + (taps_ - 1 - m) - half;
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

void Resampler::pull(float* stereo, size_t outputs) {
  for (size_t k = 0; k < outputs; ++k) {
    // Where between two coefficient sets the fraction falls.
    uint64_t scaled = next_fraction_ * PHASES;
    size_t phase = size_t(scaled / output_step_);
    float blend = float(double(scaled % output_step_) / double(output_step_));
    const float* a = &coefficients_[phase * size_t(taps_)];
    const float* b = a + taps_;
    for (int m = 0; m < taps_; ++m) row_[size_t(m)] = a[m] + blend * (b[m] - a[m]);
    size_t first = size_t(next_index_ - uint64_t(taps_ - 1) - history_start_);
    const float* l = &left_[first];
    const float* r = &right_[first];
    float sum_l = 0;
    float sum_r = 0;
    for (int m = 0; m < taps_; ++m) {
      sum_l += row_[size_t(m)] * l[m];
      sum_r += row_[size_t(m)] * r[m];
    }
    stereo[2 * k] = sum_l;
    stereo[2 * k + 1] = sum_r;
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

double Resampler::delay_output_frames() const { return (taps_ / 2.0) * ratio_; }

}  // namespace machine::sound
