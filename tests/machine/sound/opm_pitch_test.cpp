// The phase generator: the step each key code, fraction and DT2 takes from the chip's
// ROM, and heard in the output, key code and fraction, octaves, MUL, DT2 and DT1
// moving the spectral peak where the chip's rules put it at 4 MHz.
#include <cmath>

#include "opm_fixture.h"

namespace machine::sound {
namespace {

// The phase step an operator takes, against the chip's measured ROM: the entry for
// the note and fraction, shifted down from octave 7.
struct StepCase {
  const char* name;
  uint8_t key_code;
  uint8_t key_fraction;
  uint8_t dt2;
  uint32_t step;
};

class OpmStep : public OpmTest, public testing::WithParamInterface<StepCase> {};

TEST_P(OpmStep, TheOperatorStepsByTheRomEntryOfItsKey) {
  const StepCase& c = GetParam();
  OperatorSetting s;
  s.dt2 = c.dt2;
  one_carrier(0, c.key_code, s, c.key_fraction);
  EXPECT_EQ(opm_.phase_increment(0, C2), c.step) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Rom, OpmStep,
    testing::Values(StepCase{"C# KF 0, octave 7: 41568", 0x70, 0, 0, 41568},
                    StepCase{"B KF 37, octave 7: 76544", 0x7D, 37, 0, 76544},
                    StepCase{"C KF 63, octave 7, the last entry: 82976", 0x7E, 63, 0, 82976},
                    StepCase{"A KF 37: 68192 >> 3", 0x4A, 37, 0, 8524},
                    StepCase{"F KF 5: 52576 >> 3", 0x45, 5, 0, 6572},
                    StepCase{"B KF 50: 77472 >> 6", 0x1D, 50, 0, 1210},
                    StepCase{"D KF 50, octave 0: 46048 >> 7", 0x01, 50, 0, 359},
                    StepCase{"C KF 0, octave 0: 78464 >> 7", 0x0E, 0, 0, 613},
                    StepCase{"unused code 3 plays E: 49440 >> 6", 0x13, 0, 0, 772},
                    StepCase{"code 15 runs on to octave 4's C# KF 40: 43072 >> 3", 0x3F, 40, 0, 5384},
                    StepCase{"C KF 0 + DT2 384 is octave 5's F#: 55488 >> 2", 0x4E, 0, 1, 13872},
                    StepCase{"C KF 63 + DT2 608 is octave 5's A# KF 31: 71872 >> 2", 0x4E, 63, 3, 17968}),
    [](const testing::TestParamInfo<StepCase>& info) { return "case" + std::to_string(info.index); });

struct PitchCase {
  const char* name;
  uint8_t key_code;
  uint8_t key_fraction;
  double expected_hz;
};

class OpmPitch : public OpmTest, public testing::WithParamInterface<PitchCase> {};

TEST_P(OpmPitch, OneCarrierPeaksAtThePitchOfThePhaseRules) {
  const PitchCase& c = GetParam();
  one_carrier(0, c.key_code, {}, c.key_fraction);
  double hz = measured_pitch(0.5);
  EXPECT_NEAR(hz, c.expected_hz, c.expected_hz * 0.01) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    KeyCodes, OpmPitch,
    testing::Values(
        // KC 4Ah, the chip's A4: step 65984 at octave 4, 491.6 Hz on a 4 MHz clock.
        PitchCase{"KC 4Ah", 0x4A, 0, documented_pitch_hz(65984, 4)},
        // o4 a as the driver plays it: KC 48h, KF 5, close to 440 Hz.
        PitchCase{"o4 a", 0x48, 5, documented_pitch_hz(59040, 4)},
        PitchCase{"KC 0Eh (C of octave 0)", 0x0E, 0, documented_pitch_hz(78464, 0)},
        PitchCase{"KC 70h (C# of octave 7)", 0x70, 0, documented_pitch_hz(41568, 7)},
        PitchCase{"KC 4Ah KF 32", 0x4A, 32, documented_pitch_hz(67904, 4)}),
    [](const testing::TestParamInfo<PitchCase>& info) { return "case" + std::to_string(info.index); });

TEST_F(OpmTest, EachOctaveDoublesThePitch) {
  double previous = 0;
  for (int octave = 1; octave <= 6; ++octave) {
    opm_.reset();
    one_carrier(0, uint8_t(octave << 4 | 0x0A));
    double expected = documented_pitch_hz(65984, octave);
    double hz = measured_pitch(0.5, expected * 0.8, expected * 1.2);
    if (previous > 0) {
      EXPECT_NEAR(hz / previous, 2.0, 0.01) << "octave " << octave;
    }
    previous = hz;
  }
}

struct RatioCase {
  uint8_t mul;
  uint8_t dt2;
  double ratio;
};

class OpmRatio : public OpmTest, public testing::WithParamInterface<RatioCase> {};

TEST_P(OpmRatio, MulAndDt2ScaleThePitch) {
  const RatioCase& c = GetParam();
  double base = documented_pitch_hz(65984, 3);
  OperatorSetting s;
  s.mul = c.mul;
  s.dt2 = c.dt2;
  one_carrier(0, 0x3A, s);
  double expected = base * c.ratio;
  double hz = measured_pitch(0.5, expected * 0.8, expected * 1.2);
  EXPECT_NEAR(hz / base, c.ratio, c.ratio * 0.01) << "MUL " << int(c.mul) << " DT2 " << int(c.dt2);
}

INSTANTIATE_TEST_SUITE_P(Ratios, OpmRatio,
                         testing::Values(RatioCase{0, 0, 0.5}, RatioCase{1, 0, 1}, RatioCase{2, 0, 2},
                                         RatioCase{3, 0, 3}, RatioCase{7, 0, 7}, RatioCase{15, 0, 15},
                                         RatioCase{1, 1, 1.414}, RatioCase{1, 2, 1.570}, RatioCase{1, 3, 1.731},
                                         RatioCase{2, 1, 2 * 1.414}));

TEST_F(OpmTest, Dt1DetunesByTheTableAmountUpAndDown) {
  // KC 4Ah: 5-bit key code 18, where DT1 3 adds 9 to an increment of 8248.
  double base = documented_pitch_hz(65984, 4);
  double step_hz = documented_pitch_hz(9 << 7, 0);
  auto pitch_with = [&](uint8_t dt1) {
    opm_.reset();
    OperatorSetting s;
    s.dt1 = dt1;
    one_carrier(0, 0x4A, s);
    return measured_pitch(2.0, base * 0.9, base * 1.1);
  };
  double plain = pitch_with(0);
  EXPECT_NEAR(pitch_with(3) - plain, step_hz, 0.1);
  EXPECT_NEAR(pitch_with(7) - plain, -step_hz, 0.1);
  EXPECT_NEAR(pitch_with(4) - plain, 0.0, 0.05);
}

}  // namespace
}  // namespace machine::sound
