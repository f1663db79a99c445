// The sound output on the virtual clock: writes land on their exact sample, rendering
// to a time gives exactly the 48 kHz frames before it, FM, SSG and PCM arrive at their
// pitch, level and side, the fade and the mute end in silence without clicks, and
// loud sums keep their shape below full scale.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "machine/sound/mixer.h"
#include "machine/sound/soft_limit.h"
#include "support/audio_analysis.h"

namespace machine::sound {
namespace {

using test_support::decibels;
using test_support::peak;
using test_support::rms;

constexpr double OUT_RATE = 48'000;
constexpr Nanoseconds MS = NS_PER_MS;
// One carrier at TL 0 as the mix plays it: half the chip's 8168.
constexpr double FULL_CARRIER = 4084;

// A full carrier on FM channel `channel` (connection 7, C2 alone) at KC 4Ah.
void fm_tone(TimedSource<Opm>& opm, Nanoseconds at, int channel = 0, uint8_t pan = 3) {
  int op = 24 + channel;
  opm.write(at, uint8_t(0x20 + channel), uint8_t(pan << 6 | 7));
  opm.write(at, uint8_t(0x40 + op), 0x01);
  opm.write(at, uint8_t(0x60 + op), 0x00);
  opm.write(at, uint8_t(0x80 + op), 0x1F);
  opm.write(at, uint8_t(0xE0 + op), 0x0F);
  opm.write(at, uint8_t(0x28 + channel), 0x4A);
  opm.write(at, 0x08, uint8_t(0x40 | channel));
}

class MixerTest : public testing::Test {
 protected:
  std::vector<int16_t> render_until(Nanoseconds time_ns) {
    mixer_.render_until(time_ns, [this](std::span<const int16_t> frames) { out_.insert(out_.end(), frames.begin(), frames.end()); });
    return out_;
  }
  std::vector<double> left(double from_s, double length_s) const {
    return test_support::channel_of(std::span<const int16_t>(out_), 0, size_t(from_s * OUT_RATE), size_t(length_s * OUT_RATE));
  }
  std::vector<double> right(double from_s, double length_s) const {
    return test_support::channel_of(std::span<const int16_t>(out_), 1, size_t(from_s * OUT_RATE), size_t(length_s * OUT_RATE));
  }

  Mixer mixer_;
  std::vector<int16_t> out_;
};

TEST(TimedSourceTest, AWriteLandsOnTheFirstSampleAtOrAfterItsTime) {
  TimedSource<Opm> opm(OPM_SAMPLE_RATE_HZ);
  fm_tone(opm, 1 * MS);
  std::vector<int16_t> out;
  opm.render_until(3 * MS, out);
  // Sample n stands at n * 16 us: 1 ms falls between samples 62 and 63.
  size_t first = 0;
  while (first < out.size() / 2 && out[2 * first] == 0 && out[2 * first + 1] == 0) ++first;
  EXPECT_EQ(first, 63u);
  EXPECT_EQ(out.size() / 2, 188u);  // 3 ms = 187.5 samples
}

TEST(TimedSourceTest, RenderingInPiecesChangesNothing) {
  auto play = [](const std::vector<Nanoseconds>& cuts) {
    TimedSource<Opm> opm(OPM_SAMPLE_RATE_HZ);
    fm_tone(opm, 333'333);
    opm.write(7 * MS + 1, 0x28, 0x5A);
    opm.write(12 * MS + 15'999, 0x08, 0x00);
    std::vector<int16_t> out;
    for (Nanoseconds cut : cuts) opm.render_until(cut, out);
    return out;
  };
  std::vector<int16_t> whole = play({20 * MS});
  EXPECT_EQ(play({1, 333'333, 333'334, 5 * MS, 7 * MS + 1, 7 * MS + 2, 12 * MS, 20 * MS}), whole);
  EXPECT_EQ(play({7 * MS, 6 * MS, 20 * MS}), whole);
}

TEST(TimedSourceTest, ALateWriteTakesTheNextSample) {
  TimedSource<Opm> opm(OPM_SAMPLE_RATE_HZ);
  std::vector<int16_t> out;
  opm.render_until(2 * MS, out);
  fm_tone(opm, 1 * MS);
  opm.render_until(3 * MS, out);
  size_t first = 0;
  while (out[2 * first] == 0) ++first;
  EXPECT_EQ(first, 125u);
}

TEST_F(MixerTest, RenderingToATimeGivesExactlyTheFramesBeforeIt) {
  for (Nanoseconds t : {Nanoseconds(1), Nanoseconds(20'834), 7 * MS + 3, 1000 * MS, 1234 * MS + 567}) {
    render_until(t);
    EXPECT_EQ(mixer_.frames_rendered(), (t * 48'000 + NS_PER_S - 1) / NS_PER_S) << t;
    EXPECT_EQ(out_.size(), 2 * mixer_.frames_rendered());
  }
}

TEST_F(MixerTest, FmArrivesAtItsPitchAndLevel) {
  fm_tone(mixer_.opm(), 0);
  render_until(600 * MS);
  std::vector<double> tone = left(0.1, 0.5);
  EXPECT_NEAR(test_support::peak_frequency(tone, OUT_RATE, 100, 4000), 4'000'000 / 64.0 * 8248 / 1048576, 0.5);
  EXPECT_NEAR(peak(tone), FULL_CARRIER, 30);
}

TEST_F(MixerTest, PanKeepsTheOtherSideSilent) {
  fm_tone(mixer_.opm(), 0, 2, 1);
  render_until(100 * MS);
  EXPECT_GT(rms(left(0.01, 0.08)), 2500);
  EXPECT_EQ(peak(right(0, 0.1)), 0);
}

TEST_F(MixerTest, SsgArrivesAtItsPitch) {
  mixer_.ssg().at(0, [](SsgBank& ssg) { ssg.note_on(0, 440.0, 127); });
  render_until(600 * MS);
  EXPECT_NEAR(test_support::peak_frequency(left(0.1, 0.5), OUT_RATE, 100, 4000), 440.0, 0.5);
}

TEST_F(MixerTest, PcmPlaysAtHalfItsStoredLevel) {
  auto samples = std::make_shared<const std::vector<int16_t>>(16'540 / 10, int16_t(16000));
  mixer_.pcm().at(10 * MS, [samples](PcmMixer& pcm) { pcm.play(0, samples, PCM_UNITY_VOLUME, 2); });
  render_until(200 * MS);
  EXPECT_NEAR(rms(right(0.03, 0.05)), 8000, 20);
  EXPECT_EQ(peak(left(0, 0.2)), 0);
  EXPECT_EQ(peak(right(0.0, 0.009)), 0);
  EXPECT_LT(peak(right(0.12, 0.08)), 1);
}

TEST_F(MixerTest, FmAndPcmLagTheVirtualTimeAlike) {
  auto click = std::make_shared<const std::vector<int16_t>>(1, int16_t(30000));
  mixer_.pcm().at(50 * MS, [click](PcmMixer& pcm) { pcm.play(0, click, PCM_UNITY_VOLUME, 2); });
  fm_tone(mixer_.opm(), 50 * MS, 0, 1);
  render_until(100 * MS);
  double expected = 0.05 * OUT_RATE + mixer_.delay_frames();
  // The click peaks at its time plus the lag.
  std::vector<double> pcm = right(0, 0.1);
  auto loudest = std::max_element(pcm.begin(), pcm.end(), [](double a, double b) { return std::abs(a) < std::abs(b); });
  EXPECT_NEAR(double(loudest - pcm.begin()), expected, 1.0);
  // The tone starts at phase 0: its rising zero crossings fall a whole number of
  // periods after its time plus the lag.
  std::vector<double> fm = left(0, 0.1);
  double period = OUT_RATE / (4'000'000 / 64.0 * 8248 / 1048576);
  size_t i = size_t(expected + 10 * period);
  while (!(fm[i - 1] < 0 && fm[i] >= 0)) ++i;
  double crossing = double(i - 1) + fm[i - 1] / (fm[i - 1] - fm[i]);
  double periods = (crossing - expected) / period;
  EXPECT_NEAR(periods, std::round(periods), 1.0 / period);
}

TEST_F(MixerTest, FadeOutEndsInSilence) {
  fm_tone(mixer_.opm(), 0);
  mixer_.fade_out(100 * MS, 200 * MS);
  render_until(500 * MS);
  EXPECT_NEAR(peak(left(0.05, 0.05)), FULL_CARRIER, 30);
  double previous = 1e9;
  for (double t = 0.11; t < 0.3; t += 0.02) {
    double level = peak(left(t, 0.02));
    EXPECT_LT(level, previous) << t;
    previous = level;
  }
  EXPECT_EQ(peak(left(0.301, 0.199)), 0);
  EXPECT_EQ(peak(right(0.301, 0.199)), 0);
}

TEST_F(MixerTest, RestoreAfterAFadeBringsTheSoundBack) {
  fm_tone(mixer_.opm(), 0);
  mixer_.fade_out(0, 50 * MS);
  mixer_.restore(200 * MS);
  render_until(300 * MS);
  EXPECT_EQ(peak(left(0.06, 0.13)), 0);
  EXPECT_NEAR(peak(left(0.22, 0.08)), FULL_CARRIER, 30);
}

TEST_F(MixerTest, MuteAndUnmuteRampWithoutAClick) {
  fm_tone(mixer_.opm(), 0);
  mixer_.set_muted(100 * MS, true);
  mixer_.set_muted(200 * MS, false);
  render_until(300 * MS);
  EXPECT_EQ(peak(left(0.11, 0.08)), 0);
  EXPECT_NEAR(peak(left(0.22, 0.08)), FULL_CARRIER, 30);
  // The steepest step stays close to the tone's own (4084 * 2 pi * 491.6 / 48000);
  // a cut would jump by up to 4084.
  std::vector<double> all = left(0, 0.3);
  double steepest = 0;
  for (size_t i = 1; i < all.size(); ++i) steepest = std::max(steepest, std::abs(all[i] - all[i - 1]));
  EXPECT_LT(steepest, FULL_CARRIER * 2 * 3.1416 * 491.6 / 48000 * 1.15);
}

// Eight channels at TL 0, one carrier each, keyed together on a spread chord.
void full_chord(TimedSource<Opm>& opm) {
  constexpr std::array<uint8_t, 8> KEYS{0x2E, 0x34, 0x38, 0x3E, 0x44, 0x48, 0x4E, 0x54};
  for (int channel = 0; channel < 8; ++channel) {
    int op = 24 + channel;
    opm.write(0, uint8_t(0x20 + channel), 0xC7);
    opm.write(0, uint8_t(0x40 + op), 0x01);
    opm.write(0, uint8_t(0x80 + op), 0x1F);
    opm.write(0, uint8_t(0x28 + channel), KEYS[size_t(channel)]);
    opm.write(0, 0x08, uint8_t(0x40 | channel));
  }
}

// A drum at full scale on each side: a 100 Hz square of +-32767 that dies away.
void loud_drums(TimedSource<PcmMixer>& pcm) {
  auto drum = std::make_shared<std::vector<int16_t>>();
  for (int i = 0; i < 16'540 / 5; ++i) {
    double fall = 1.0 - double(i) / (16'540 / 5);
    drum->push_back(int16_t(std::lround(((i / 83) % 2 ? -32767 : 32767) * fall)));
  }
  pcm.at(20 * MS, [drum](PcmMixer& p) {
    p.play(0, drum, PCM_UNITY_VOLUME, 1);
    p.play(1, drum, PCM_UNITY_VOLUME, 2);
  });
}

std::vector<int16_t> render_mix(bool chord, bool drums) {
  Mixer mixer;
  if (chord) full_chord(mixer.opm());
  if (drums) loud_drums(mixer.pcm());
  std::vector<int16_t> out;
  mixer.render_until(300 * MS, [&](std::span<const int16_t> frames) { out.insert(out.end(), frames.begin(), frames.end()); });
  return out;
}

TEST(MixerHeadroom, AFullChordAndFullScaleDrumsAddUpWithoutWrappingOrClipping) {
  std::vector<int16_t> chord = render_mix(true, false);
  std::vector<int16_t> drums = render_mix(false, true);
  std::vector<int16_t> both = render_mix(true, true);
  ASSERT_EQ(both.size(), chord.size());
  ASSERT_EQ(both.size(), drums.size());
  double loudest_sum = 0;
  for (size_t i = 0; i < both.size(); ++i) {
    // Each alone stays below the bend; together they are the limited sum.
    ASSERT_LE(std::abs(chord[i]), SOFT_LIMIT_KNEE) << i;
    ASSERT_LE(std::abs(drums[i]), SOFT_LIMIT_KNEE) << i;
    float sum = float(chord[i]) + float(drums[i]);
    ASSERT_NEAR(both[i], soft_limit(sum), 1.5) << i;
    ASSERT_LT(std::abs(both[i]), 32767) << i;
    loudest_sum = std::max(loudest_sum, double(std::abs(sum)));
  }
  // The sum went past full scale, where a hard clip would have cut it flat.
  EXPECT_GT(loudest_sum, 32767);
}

struct LimitCase {
  float in;
  float out;
};

class SoftLimit : public testing::TestWithParam<LimitCase> {};

TEST_P(SoftLimit, PassesUpToTheKneeThenBendsShortOfFullScale) {
  EXPECT_NEAR(soft_limit(GetParam().in), GetParam().out, 0.5) << GetParam().in;
  EXPECT_NEAR(soft_limit(-GetParam().in), -GetParam().out, 0.5) << GetParam().in;
}

// Above the knee: 24576 + 8190 u / sqrt(1 + u^2), u = (x - 24576) / 8190.
INSTANTIATE_TEST_SUITE_P(Levels, SoftLimit,
                         testing::Values(LimitCase{0, 0}, LimitCase{1000.25f, 1000.25f}, LimitCase{24576, 24576},
                                         LimitCase{24676, 24676}, LimitCase{32767, 30367.6f}, LimitCase{49152, 32345.9f},
                                         LimitCase{1e9f, 32766}));

TEST(SoftLimitCurve, RisesSmoothlyAndNeverReachesFullScale) {
  float previous = soft_limit(SOFT_LIMIT_KNEE);
  for (float x = SOFT_LIMIT_KNEE + 1; x < 200'000; x += 1) {
    float y = soft_limit(x);
    // Rising, to within a float's last bit.
    ASSERT_GE(y, previous - 0.01f) << x;
    ASSERT_LE(y - previous, 1.0f) << x;
    ASSERT_LT(std::lrint(y), 32767) << x;
    previous = y;
  }
}

}  // namespace
}  // namespace machine::sound
