#pragma once
// A band-limited sample-rate converter for stereo streams: a Kaiser-windowed sinc
// low-pass, evaluated as a polyphase filter. Output sample k stands at input position
// k * input_rate / output_rate, kept exactly as a fraction; each of the fractions the
// ratio has (62,500 -> 48,000 has 96, 16,540 -> 48,000 has 2,400) gets its own set of
// coefficients. The filter is causal, so the output lags the input by half its length.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace machine::sound {

struct ResamplerDesign {
  uint32_t input_rate_hz;
  uint32_t output_rate_hz;
  double cutoff_hz;    // the -6 dB point, below both Nyquist frequencies
  int taps;            // filter length in input samples
  double kaiser_beta;  // stopband depth: 8.6 gives about 86 dB
};

class Resampler {
 public:
  // The most coefficient sets a design may need (the output rate over the greatest
  // common divisor of the two rates); more is a programming error.
  static constexpr uint32_t MAX_PHASES = 8192;

  // Throws std::invalid_argument for a design beyond MAX_PHASES.
  explicit Resampler(const ResamplerDesign& design);

  // Input frames still missing before `outputs` more output frames can be pulled.
  size_t input_needed(size_t outputs) const;
  void push(std::span<const float> stereo);
  // Writes `outputs` stereo frames; the input for them must have been pushed.
  void pull(float* stereo, size_t outputs);

  // The lag of the output behind the input, in output frames.
  double delay_output_frames() const;

 private:
  int taps_;  // rounded up to whole blocks of TAP_BLOCK, the last ones 0
  uint64_t input_step_;   // input rate / gcd
  uint64_t output_step_;  // output rate / gcd
  double ratio_;          // output rate / input rate
  double delay_input_frames_;
  std::vector<float> coefficients_;  // output_step_ rows of taps_, one per fraction
  std::vector<float> left_;          // input history, oldest first
  std::vector<float> right_;
  uint64_t history_start_;    // the absolute input index of left_[0], offset by taps_
  uint64_t next_index_;       // newest input index the next output needs, offset by taps_
  uint64_t next_fraction_ = 0;  // and its fraction, in 1/output_step_
};

}  // namespace machine::sound
