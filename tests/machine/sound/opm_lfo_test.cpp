// The LFO heard as tremolo and vibrato (depths, sensitivities, waves, rate, reset), the
// vibrato's exact offset of the key index, and the noise generator on channel 7.
#include <cmath>
#include <utility>

#include "opm_fixture.h"

namespace machine::sound {
namespace {

using test_support::decibels;
using test_support::peak_frequency;
using test_support::rms;
using test_support::zero_crossings;

// LFRQ B1h: (16 + 1) << 11 per sample on a 2^30 cycle, 0.4934 s.
constexpr uint8_t SLOW_LFRQ = 0xB1;
constexpr double SLOW_PERIOD_S = 1073741824.0 / (17 << 11) / OPM_RATE;
enum Wave : uint8_t { SAW = 0, SQUARE = 1, TRIANGLE = 2, NOISE_WAVE = 3 };

class OpmLfo : public OpmTest {
 protected:
  void lfo(Wave wave, uint8_t lfrq, uint8_t amd, uint8_t pmd) {
    opm_.write(0x1B, wave);
    opm_.write(0x18, lfrq);
    opm_.write(0x19, amd);
    opm_.write(0x19, uint8_t(0x80 | pmd));
  }
  void tone(uint8_t pms, uint8_t ams, bool ams_enabled = true) {
    OperatorSetting s;
    s.ams_en = ams_enabled;
    opm_.write(0x38, uint8_t(pms << 4 | ams));
    one_carrier(0, 0x4A, s);
  }
  // The level over a stretch of one LFO period, in dB of a full sine.
  static double level_db(const std::vector<int16_t>& out, double from_period, double length_period) {
    return decibels(rms(left_channel(out, from_period * SLOW_PERIOD_S, length_period * SLOW_PERIOD_S)) / (8168 / std::sqrt(2.0)));
  }
};

struct DepthCase {
  uint8_t ams;
  bool enabled;
  double depth_db;
};

class OpmTremolo : public OpmLfo, public testing::WithParamInterface<DepthCase> {};

TEST_P(OpmTremolo, AmsSetsTheDepthOnOperatorsThatAllowIt) {
  const DepthCase& c = GetParam();
  lfo(SQUARE, SLOW_LFRQ, 127, 0);
  tone(0, c.ams, c.enabled);
  std::vector<int16_t> out = render(SLOW_PERIOD_S);
  // The square's first half attenuates, its second half does not.
  EXPECT_NEAR(level_db(out, 0.1, 0.3) - level_db(out, 0.6, 0.3), -c.depth_db, 0.6);
}

INSTANTIATE_TEST_SUITE_P(Depths, OpmTremolo,
                         testing::Values(DepthCase{0, true, 0}, DepthCase{1, true, 23.9}, DepthCase{2, true, 47.8},
                                         DepthCase{1, false, 0}));

TEST_F(OpmLfo, AmdScalesTheTremolo) {
  lfo(SQUARE, SLOW_LFRQ, 64, 0);
  tone(0, 1);
  std::vector<int16_t> out = render(SLOW_PERIOD_S);
  EXPECT_NEAR(level_db(out, 0.1, 0.3) - level_db(out, 0.6, 0.3), -23.9 * 64 / 128, 0.6);
}

struct WaveCase {
  Wave wave;
  double quarter_db;        // at a quarter of the period
  double three_quarter_db;  // at three quarters
};

class OpmWave : public OpmLfo, public testing::WithParamInterface<WaveCase> {};

TEST_P(OpmWave, TheWaveShapesTheTremolo) {
  const WaveCase& c = GetParam();
  lfo(c.wave, SLOW_LFRQ, 127, 0);
  tone(0, 1);
  std::vector<int16_t> out = render(SLOW_PERIOD_S);
  EXPECT_NEAR(level_db(out, 0.24, 0.02), c.quarter_db, 1.0);
  EXPECT_NEAR(level_db(out, 0.74, 0.02), c.three_quarter_db, 1.0);
}

// AMS 1 at full depth: 23.7 dB for the wave at 255. Saw falls from 255, triangle falls
// to 0 at the middle and rises again, square is 255 for the first half.
INSTANTIATE_TEST_SUITE_P(Waves, OpmWave,
                         testing::Values(WaveCase{SAW, -23.7 * 191 / 255, -23.7 * 63 / 255},
                                         WaveCase{SQUARE, -23.7, 0},
                                         WaveCase{TRIANGLE, -23.7 * 127 / 255, -23.7 * 128 / 255}));

TEST_F(OpmLfo, NoiseWaveWandersRandomly) {
  // LFRQ 8Ah: a new random value about every 10 ms.
  lfo(NOISE_WAVE, 0x8A, 127, 0);
  tone(0, 2);
  std::vector<int16_t> out = render(1.0);
  std::vector<double> levels;
  for (int block = 0; block < 50; ++block) levels.push_back(rms(left_channel(out, block * 0.02, 0.004)));
  std::sort(levels.begin(), levels.end());
  EXPECT_GT(decibels(levels[45] / levels[5]), 10);
}

TEST_F(OpmLfo, LfrqSetsTheRate) {
  for (uint8_t lfrq : {SLOW_LFRQ, uint8_t(SLOW_LFRQ + 0x10)}) {
    opm_.reset();
    lfo(SQUARE, lfrq, 127, 0);
    tone(0, 1);
    std::vector<int16_t> out = render(2.0);
    int changes = 0;
    bool low = true;
    for (double t = 0; t + 0.005 < 2.0; t += 0.005) {
      bool now_low = decibels(rms(left_channel(out, t, 0.005)) / 5776) < -12;
      changes += now_low != low;
      low = now_low;
    }
    double half_period_s = SLOW_PERIOD_S / 2 / (lfrq == SLOW_LFRQ ? 1 : 2);
    EXPECT_NEAR(changes, std::floor(2.0 / half_period_s), 1) << "LFRQ " << int(lfrq);
  }
}

TEST_F(OpmLfo, ResetHoldsTheLfoAtItsStart) {
  opm_.write(0x01, 0x02);
  lfo(SQUARE, SLOW_LFRQ, 127, 0);
  tone(0, 1);
  std::vector<int16_t> held = render(SLOW_PERIOD_S);
  EXPECT_NEAR(level_db(held, 0.6, 0.3), -23.7, 0.6);
  opm_.write(0x01, 0x00);
  std::vector<int16_t> running = render(SLOW_PERIOD_S);
  EXPECT_NEAR(level_db(running, 0.6, 0.3), 0, 0.6);
}

// The key code and fraction of a pitch position, in 1/64 semitone up from octave 0's
// C#: the note codes skip 3, 7, 11 and 15.
std::pair<uint8_t, uint8_t> key_at(int position) {
  int semitone = position % 768 / 64;
  return {uint8_t((position / 768) << 4 | (semitone + semitone / 3)), uint8_t(position % 64)};
}

// The step of a carrier at MUL 1 keyed at a pitch position, without vibrato.
uint32_t plain_step(int position) {
  Opm plain;
  auto [key_code, key_fraction] = key_at(position);
  plain.write(0x58, 0x01);
  plain.write(0x28, key_code);
  plain.write(0x30, uint8_t(key_fraction << 2));
  return plain.phase_increment(0, C2);
}

struct PmCase {
  uint8_t pms;
  uint8_t pmd;
  int up;    // the offset of the square's first half, its PM output (127 * PMD) >> 7
  int down;  // and of its second half, (-128 * PMD) >> 7
};

class OpmPmDepth : public OpmLfo, public testing::WithParamInterface<PmCase> {};

TEST_P(OpmPmDepth, PmsShiftsTheLfoOutputIntoTheKeyIndex) {
  const PmCase& c = GetParam();
  constexpr int KC_40H = 4 * 768;
  lfo(SQUARE, SLOW_LFRQ, 0, c.pmd);
  opm_.write(0x38, uint8_t(c.pms << 4));
  one_carrier(0, 0x40);
  render(0.1 * SLOW_PERIOD_S);
  EXPECT_EQ(opm_.phase_increment(0, C2), plain_step(KC_40H + c.up)) << "PMS " << int(c.pms) << " up";
  render(0.5 * SLOW_PERIOD_S);
  // Below KC 40h the offset takes the pitch into octave 3.
  EXPECT_EQ(opm_.phase_increment(0, C2), plain_step(KC_40H + c.down)) << "PMS " << int(c.pms) << " down";
}

// PMS 1-5 shift the PM output down by 6 - PMS, 6 and 7 up by PMS - 5; a negative one
// rounds down.
INSTANTIATE_TEST_SUITE_P(Depths, OpmPmDepth,
                         testing::Values(PmCase{0, 127, 0, 0}, PmCase{1, 127, 3, -4}, PmCase{2, 127, 7, -8},
                                         PmCase{3, 127, 15, -16}, PmCase{4, 127, 31, -32}, PmCase{5, 127, 63, -64},
                                         PmCase{6, 127, 252, -254}, PmCase{7, 127, 504, -508}, PmCase{1, 50, 1, -2},
                                         PmCase{3, 50, 6, -7}, PmCase{5, 50, 24, -25}, PmCase{7, 50, 196, -200}));

struct VibratoCase {
  uint8_t pms;
  int span;  // from the lowest pitch to the highest, in 1/64 semitone
};

class OpmVibrato : public OpmLfo, public testing::WithParamInterface<VibratoCase> {};

TEST_P(OpmVibrato, PmsSetsTheDepthHeard) {
  const VibratoCase& c = GetParam();
  lfo(SQUARE, SLOW_LFRQ, 0, 127);
  tone(c.pms, 0);
  std::vector<int16_t> out = render(SLOW_PERIOD_S);
  double base = documented_pitch_hz(65984, 4);
  double high = peak_frequency(left_channel(out, 0.1 * SLOW_PERIOD_S, 0.3 * SLOW_PERIOD_S), OPM_RATE, base * 0.6, base * 1.6);
  double low = peak_frequency(left_channel(out, 0.6 * SLOW_PERIOD_S, 0.3 * SLOW_PERIOD_S), OPM_RATE, base * 0.6, base * 1.6);
  double expected = std::exp2(c.span / 768.0);
  EXPECT_NEAR(high / low, expected, 0.02 * expected) << "PMS " << int(c.pms);
}

INSTANTIATE_TEST_SUITE_P(Depths, OpmVibrato,
                         testing::Values(VibratoCase{0, 0}, VibratoCase{4, 31 + 32}, VibratoCase{5, 63 + 64},
                                         VibratoCase{6, 252 + 254}, VibratoCase{7, 504 + 508}));

class OpmNoise : public OpmTest {
 protected:
  void noise(uint8_t nfrq, uint8_t tl = 0) {
    opm_.write(0x0F, uint8_t(0x80 | nfrq));
    OperatorSetting s;
    s.tl = tl;
    one_carrier(7, 0x4A, s);
  }
};

TEST_F(OpmNoise, ReplacesChannel7sC2WithNoise) {
  noise(16);
  std::vector<double> out = left_channel(render(0.5), 0.1);
  double base = documented_pitch_hz(65984, 4);
  EXPECT_GT(rms(out), 500);
  // No tone at the operator's pitch (a sine would measure 1.4 times its RMS).
  EXPECT_LT(test_support::tone_amplitude(out, OPM_RATE, base), 0.15 * rms(out));
}

TEST_F(OpmNoise, OtherChannelsKeepTheirSine) {
  opm_.write(0x0F, 0x90);
  one_carrier(6, 0x4A);
  std::vector<double> out = left_channel(render(0.5), 0.1);
  double base = documented_pitch_hz(65984, 4);
  EXPECT_NEAR(test_support::tone_amplitude(out, OPM_RATE, base), 8168, 100);
}

TEST_F(OpmNoise, NfrqRaisesTheNoiseFrequency) {
  noise(0);
  size_t slow = zero_crossings(left_channel(render(0.5), 0.1));
  opm_.reset();
  noise(31);
  size_t fast = zero_crossings(left_channel(render(0.5), 0.1));
  // The bit changes every 1024 clocks at NFRQ 0, every 32 at 31.
  EXPECT_GT(double(fast), 8.0 * double(slow));
  EXPECT_GT(slow, 100u);
}

TEST_F(OpmNoise, LevelIsLinearInTheAttenuation) {
  noise(16);
  double loud = rms(left_channel(render(0.3), 0.1));
  opm_.reset();
  // TL 64 is attenuation 512 of 1023: half the amplitude, not the sine's -48 dB.
  noise(16, 64);
  double half = rms(left_channel(render(0.3), 0.1));
  EXPECT_NEAR(decibels(half / loud), -6.0, 0.5);
}

}  // namespace
}  // namespace machine::sound
