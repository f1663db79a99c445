/*
 * Measures the level and pitch of a signal held as doubles, keeping nothing between calls. The
 * level functions make one pass over the samples. tone_amplitude runs a windowed Goertzel filter
 * at one frequency, and peak_frequency calls it over three successively finer grids to find the
 * strongest tone.
 */
#include "support/audio_analysis.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace test_support {

double rms(std::span<const double> signal) {
  double sum = 0;
  for (double x : signal) sum += x * x;
  // An empty signal gives 0 here instead of dividing 0 by 0.
  return signal.empty() ? 0 : std::sqrt(sum / double(signal.size()));
}

double peak(std::span<const double> signal) {
  double most = 0;
  for (double x : signal) most = std::max(most, std::abs(x));
  return most;
}

double decibels(double ratio) { return 20 * std::log10(ratio); }

size_t zero_crossings(std::span<const double> signal) {
  size_t count = 0;
  // Zero counts as positive, so -1, 0, 1 has one crossing and 1, 0, 1 has none.
  for (size_t i = 1; i < signal.size(); ++i) count += (signal[i - 1] < 0) != (signal[i] < 0);
  return count;
}

double tone_amplitude(std::span<const double> signal, double rate_hz, double frequency_hz) {
  size_t n = signal.size();
  // The window divides by n - 1, which is zero for a single sample.
  if (n < 2) return 0;
  double w = 2 * std::numbers::pi * frequency_hz / rate_hz;
  double coefficient = 2 * std::cos(w);
  double s1 = 0;
  double s2 = 0;
  double window_sum = 0;
  for (size_t i = 0; i < n; ++i) {
    double window = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * double(i) / double(n - 1));
    window_sum += window;
    double s0 = signal[i] * window + coefficient * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
  // Rounding can leave the power slightly below zero, hence the max. Dividing by the window's sum
  // undoes its gain, and the factor 2 restores the half of a real sine that lies at the negative
  // frequency.
  return 2 * std::sqrt(std::max(power, 0.0)) / window_sum;
}

double peak_frequency(std::span<const double> signal, double rate_hz, double low_hz, double high_hz) {
  double best = low_hz;
  double best_amplitude = -1;
  auto scan = [&](std::span<const double> part, double from, double to, double step) {
    for (double f = from; f <= to; f += step) {
      double amplitude = tone_amplitude(part, rate_hz, f);
      if (amplitude > best_amplitude) {
        best_amplitude = amplitude;
        best = f;
      }
    }
  };
  // The whole range on a short piece, then closer on the whole signal. The Hann
  // window's main lobe is four bins wide: quarter-bin steps cannot miss it.
  std::span<const double> piece = signal.first(std::min<size_t>(signal.size(), 4096));
  double piece_bin_hz = rate_hz / double(piece.size());
  // At 48000 Hz, 4096 samples give bins of about 11.7 Hz and steps of about 2.9 Hz.
  scan(piece, low_hz, high_hz, piece_bin_hz / 4);
  double bin_hz = rate_hz / double(signal.size());
  double around = best;
  // Amplitudes from the short piece can't be compared with those of the whole signal, so each pass
  // starts again below any possible amplitude.
  best_amplitude = -1;
  scan(signal, around - piece_bin_hz / 2, around + piece_bin_hz / 2, bin_hz / 4);
  around = best;
  best_amplitude = -1;
  scan(signal, around - bin_hz / 4, around + bin_hz / 4, bin_hz / 100);
  return best;
}

}  // namespace test_support
