// The envelope generator heard in the output: attack and release times by rate, the
// sustain level D1L, TL, and key scaling.
#include <cmath>

#include "opm_fixture.h"

namespace machine::sound {
namespace {

using test_support::decibels;
using test_support::peak;
using test_support::rms;

constexpr double FULL = 8168;  // a carrier's peak at attenuation 0
constexpr uint8_t HIGH_KEY = 0x7A;  // about 3.9 kHz: a period of 16 samples

// The peak of the left channel between two times, in seconds.
double peak_between(const std::vector<int16_t>& stereo, double from_s, double to_s) {
  return peak(left_channel(stereo, from_s, to_s - from_s));
}

class OpmEnvelope : public OpmTest {
 protected:
  // Keys on, renders `on_s`, keys off, renders `off_s`; returns the key-off part.
  std::vector<int16_t> release_after(const OperatorSetting& s, uint8_t key_code, double on_s, double off_s) {
    one_carrier(0, key_code, s);
    render(on_s);
    key(0, 0);
    return render(off_s);
  }
};

struct AttackCase {
  uint8_t ar;
  double full_by_ms;      // at least 95% of full level from here on
  double still_low_ms;    // below 10% of full here (0: not checked)
};

class OpmAttack : public OpmEnvelope, public testing::WithParamInterface<AttackCase> {};

TEST_P(OpmAttack, ReachesFullLevelInTheRatesTime) {
  const AttackCase& c = GetParam();
  OperatorSetting s;
  s.ar = c.ar;
  one_carrier(0, HIGH_KEY, s);
  std::vector<int16_t> out = render(0.2);
  EXPECT_GE(peak_between(out, c.full_by_ms / 1000, c.full_by_ms / 1000 + 0.002), 0.95 * FULL);
  if (c.still_low_ms > 0) {
    EXPECT_LT(peak_between(out, c.still_low_ms / 1000 - 0.0005, c.still_low_ms / 1000), 0.1 * FULL);
  }
}

INSTANTIATE_TEST_SUITE_P(Rates, OpmAttack,
                         testing::Values(AttackCase{31, 0.0, 0}, AttackCase{31, 1.0, 0}, AttackCase{20, 40.0, 1.0},
                                         AttackCase{12, 190.0, 20.0}));

TEST_F(OpmEnvelope, AttackRateZeroStaysSilent) {
  OperatorSetting s;
  s.ar = 0;
  one_carrier(0, HIGH_KEY, s);
  EXPECT_EQ(peak(left_channel(render(0.2))), 0);
}

TEST_F(OpmEnvelope, ReleaseRate15DiesWithinTensOfMilliseconds) {
  std::vector<int16_t> out = release_after({}, HIGH_KEY, 0.05, 0.1);
  EXPECT_GT(peak_between(out, 0, 0.001), 0.5 * FULL);
  EXPECT_EQ(peak_between(out, 0.02, 0.1), 0);
}

TEST_F(OpmEnvelope, ReleaseRate1RingsOnMuchLonger) {
  OperatorSetting s;
  s.rr = 1;
  std::vector<int16_t> out = release_after(s, HIGH_KEY, 0.05, 0.5);
  EXPECT_GT(peak_between(out, 0.3, 0.31), 0.7 * FULL);
}

TEST_F(OpmEnvelope, ReleaseRatesOrderTheDecay) {
  double previous = 0;
  for (uint8_t rr : {15, 10, 6, 3}) {
    opm_.reset();
    OperatorSetting s;
    s.rr = rr;
    double level = peak_between(release_after(s, HIGH_KEY, 0.02, 0.2), 0.1, 0.11);
    EXPECT_GE(level, previous) << "RR " << int(rr);
    previous = level;
  }
  EXPECT_GT(previous, 0.5 * FULL);
}

class OpmSustain : public OpmEnvelope, public testing::WithParamInterface<int> {};

TEST_P(OpmSustain, DecayStopsAtD1LInThreeDecibelSteps) {
  int d1l = GetParam();
  OperatorSetting s;
  s.d1r = 31;
  s.d1l = uint8_t(d1l);
  one_carrier(0, HIGH_KEY, s);
  std::vector<int16_t> out = render(0.3);
  double sustain = peak_between(out, 0.2, 0.3);
  EXPECT_NEAR(decibels(sustain / FULL), -3.0 * d1l, 0.3);
}

INSTANTIATE_TEST_SUITE_P(Levels, OpmSustain, testing::Values(0, 1, 4, 8, 12));

TEST_F(OpmEnvelope, SecondDecayGoesOnBelowTheSustainLevel) {
  OperatorSetting s;
  s.d1r = 31;
  s.d1l = 2;
  s.d2r = 10;
  one_carrier(0, HIGH_KEY, s);
  std::vector<int16_t> out = render(1.0);
  EXPECT_LT(peak_between(out, 0.9, 1.0), peak_between(out, 0.05, 0.06) * 0.5);
}

class OpmTotalLevel : public OpmEnvelope, public testing::WithParamInterface<int> {};

TEST_P(OpmTotalLevel, EachStepIsThreeQuartersOfADecibel) {
  int tl = GetParam();
  OperatorSetting s;
  s.tl = uint8_t(tl);
  one_carrier(0, HIGH_KEY, s);
  std::vector<int16_t> out = render(0.1);
  EXPECT_NEAR(decibels(rms(left_channel(out, 0.05)) / (FULL / std::sqrt(2.0))), -0.75 * tl, 0.5);
}

INSTANTIATE_TEST_SUITE_P(Levels, OpmTotalLevel, testing::Values(0, 4, 16, 40, 64));

TEST_F(OpmEnvelope, KeyScalingShortensHighNotes) {
  auto level_after = [&](uint8_t ks, uint8_t key_code) {
    opm_.reset();
    OperatorSetting s;
    s.rr = 4;
    s.ks = ks;
    return peak_between(release_after(s, key_code, 0.02, 0.25), 0.2, 0.25);
  };
  // KS 0 scales the rate by at most 3; KS 3 by the whole key code, four octaves apart.
  double ks0 = level_after(0, 0x6A) / level_after(0, 0x2A);
  double ks3 = level_after(3, 0x6A) / level_after(3, 0x2A);
  EXPECT_GT(ks0, 0.8);
  EXPECT_LT(ks3, 0.1 * ks0);
}

TEST_F(OpmEnvelope, KeyOnRestartsThePhaseAndTheAttack) {
  OperatorSetting s;
  s.rr = 1;
  one_carrier(0, HIGH_KEY, s);
  std::vector<int16_t> first = render(0.01);
  key(0, 0);
  render(0.0123);
  key(0, KEY_C2);
  std::vector<int16_t> again = render(0.01);
  // The phase starts at 0 both times: the same samples.
  EXPECT_EQ(std::vector<int16_t>(first.begin() + 2, first.begin() + 64),
            std::vector<int16_t>(again.begin() + 2, again.begin() + 64));
}

}  // namespace
}  // namespace machine::sound
