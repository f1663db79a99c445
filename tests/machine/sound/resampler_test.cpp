// The rate converters as the mixer uses them: tones in the passband come through at
// their level and pitch, tones above the output's Nyquist frequency (or images of the
// lower input rate) leave almost nothing, and cutting the input into pieces changes
// nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "machine/sound/resampler.h"
#include "support/audio_analysis.h"

namespace machine::sound {
namespace {

using test_support::decibels;
using test_support::tone_amplitude;

// The designs of the mixer, restated: the test pins what the mixer relies on.
constexpr ResamplerDesign FM{62'500, 48'000, 21'000.0, 64, 8.6};
constexpr ResamplerDesign PCM{16'540, 48'000, 7'400.0, 48, 7.9};

std::vector<float> sine(double rate_hz, double hz, double seconds, double amplitude = 10000) {
  std::vector<float> stereo;
  for (size_t i = 0; i < size_t(seconds * rate_hz); ++i) {
    float v = float(amplitude * std::sin(2 * std::numbers::pi * hz * double(i) / rate_hz));
    stereo.push_back(v);
    stereo.push_back(-v);
  }
  return stereo;
}

// Resamples all of `stereo` and returns the left channel, the filter's warm-up cut off.
std::vector<double> resample(const ResamplerDesign& design, const std::vector<float>& stereo) {
  Resampler resampler(design);
  size_t outputs = size_t(double(stereo.size() / 2) * design.output_rate_hz / design.input_rate_hz) - 1;
  EXPECT_LE(resampler.input_needed(outputs), stereo.size() / 2);
  resampler.push(stereo);
  std::vector<float> out(2 * outputs);
  resampler.pull(out.data(), outputs);
  return test_support::channel_of(std::span<const float>(out), 0, 2000);
}

struct ToneCase {
  double hz;
  double gain_db;     // expected
  double tolerance_db;
};

class FmResampler : public testing::TestWithParam<ToneCase> {};

TEST_P(FmResampler, PassesTheBandAndStopsWhatWouldFold) {
  const ToneCase& c = GetParam();
  std::vector<double> out = resample(FM, sine(62'500, c.hz, 0.5));
  // Whatever comes out lands at the tone's frequency or at its fold below 24 kHz.
  double heard = c.hz < 24'000 ? c.hz : 48'000 - c.hz;
  double level = decibels(tone_amplitude(out, 48'000, heard) / 10000);
  if (c.gain_db < -60) {
    EXPECT_LT(level, c.gain_db) << c.hz << " Hz";
    EXPECT_LT(decibels(test_support::rms(out) * std::sqrt(2.0) / 10000), c.gain_db) << c.hz << " Hz";
  } else {
    EXPECT_NEAR(level, c.gain_db, c.tolerance_db) << c.hz << " Hz";
  }
}

INSTANTIATE_TEST_SUITE_P(Tones, FmResampler,
                         testing::Values(ToneCase{100, 0, 0.02}, ToneCase{1000, 0, 0.02}, ToneCase{10'000, 0, 0.05},
                                         ToneCase{17'000, 0, 0.2}, ToneCase{24'500, -75, 0},
                                         ToneCase{27'000, -80, 0}, ToneCase{31'000, -80, 0}));

class PcmResampler : public testing::TestWithParam<ToneCase> {};

TEST_P(PcmResampler, PassesTheBandAndLeavesNoImages) {
  const ToneCase& c = GetParam();
  std::vector<double> out = resample(PCM, sine(16'540, c.hz, 0.5));
  EXPECT_NEAR(decibels(tone_amplitude(out, 48'000, c.hz) / 10000), 0, 0.05) << c.hz << " Hz";
  // The images of the lower rate: 16,540 Hz minus and plus the tone.
  EXPECT_LT(decibels(tone_amplitude(out, 48'000, 16'540 - c.hz) / 10000), c.gain_db) << c.hz << " Hz";
  EXPECT_LT(decibels(tone_amplitude(out, 48'000, 16'540 + c.hz) / 10000), c.gain_db) << c.hz << " Hz";
}

INSTANTIATE_TEST_SUITE_P(Tones, PcmResampler,
                         testing::Values(ToneCase{200, -75, 0}, ToneCase{1000, -75, 0}, ToneCase{5000, -75, 0}));

TEST(Resampler, PiecesGiveTheSameOutputAsOneGo) {
  std::vector<float> input = sine(62'500, 3000, 0.2);
  Resampler whole(FM);
  whole.push(input);
  std::vector<float> expected(2 * 9000);
  whole.pull(expected.data(), 9000);

  Resampler pieces(FM);
  std::vector<float> got;
  size_t fed = 0;
  size_t made = 0;
  for (size_t piece = 1; made < 9000; piece = piece * 7 % 613 + 1) {
    size_t outputs = std::min(piece, 9000 - made);
    size_t need = pieces.input_needed(outputs);
    pieces.push(std::span<const float>(input).subspan(2 * fed, 2 * need));
    fed += need;
    got.resize(2 * (made + outputs));
    pieces.pull(got.data() + 2 * made, outputs);
    made += outputs;
    EXPECT_EQ(pieces.input_needed(0), 0u);
  }
  EXPECT_EQ(got, expected);
  // 9000 outputs at 48 kHz need the input up to 9000 * 62.5 / 48.
  EXPECT_EQ(fed, size_t(std::floor(8999 * 62.5 / 48)) + 1);
}

TEST(Resampler, TheDelayIsHalfTheFilter) {
  Resampler resampler(FM);
  EXPECT_NEAR(resampler.delay_output_frames(), 32 * 48.0 / 62.5, 1e-9);
  // A step at input 0 crosses half height at the delay.
  std::vector<float> step(2 * 1000, 1.0f);
  resampler.push(step);
  std::vector<float> out(2 * 100);
  resampler.pull(out.data(), 100);
  size_t half = 0;
  while (out[2 * half] < 0.5f) ++half;
  EXPECT_NEAR(double(half), resampler.delay_output_frames(), 1.0);
}

TEST(Resampler, ARatioWithTooManyFractionsIsRefused) {
  EXPECT_THROW(Resampler({16'539, 48'000, 7'000.0, 32, 8.0}), std::invalid_argument);
}

}  // namespace
}  // namespace machine::sound
