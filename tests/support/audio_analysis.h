#pragma once
// Measurements on rendered audio for the sound tests: one channel out of interleaved
// stereo, levels, zero crossings, and the amplitude of a frequency (Goertzel with a
// Hann window) with a scan for the strongest one.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace test_support {

// Channel 0 (left) or 1 (right) of interleaved stereo, frames [first, first + count).
template <typename Sample>
std::vector<double> channel_of(std::span<const Sample> stereo, int channel, size_t first = 0, size_t count = SIZE_MAX) {
  size_t frames = stereo.size() / 2;
  std::vector<double> out;
  for (size_t i = first; i < frames && i - first < count; ++i) out.push_back(double(stereo[2 * i + size_t(channel)]));
  return out;
}

double rms(std::span<const double> signal);
double peak(std::span<const double> signal);
double decibels(double ratio);
size_t zero_crossings(std::span<const double> signal);

// The amplitude of the sine at `frequency_hz` in the signal.
double tone_amplitude(std::span<const double> signal, double rate_hz, double frequency_hz);
// The frequency in [low_hz, high_hz] with the strongest tone, to a small fraction of
// a DFT bin.
double peak_frequency(std::span<const double> signal, double rate_hz, double low_hz, double high_hz);

}  // namespace test_support
