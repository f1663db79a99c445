// The SSG voices: pitch from the voice calls and from the tone-period registers, the
// volume, the level steps, the mixer's tone bits and the driver's attenuation.
#include <gtest/gtest.h>

#include <cmath>

#include "machine/sound/ssg.h"
#include "support/audio_analysis.h"

namespace machine::sound {
namespace {

using test_support::decibels;
using test_support::peak_frequency;
using test_support::rms;

constexpr double RATE = 62'500;

std::vector<double> render(SsgBank& ssg, double seconds, int channel = 0) {
  std::vector<int16_t> out(2 * size_t(seconds * RATE));
  ssg.generate(out.data(), out.size() / 2);
  return test_support::channel_of(std::span<const int16_t>(out), channel);
}

TEST(Ssg, NoteOnPlaysASquareAtThePitch) {
  SsgBank ssg(62'500);
  ssg.note_on(1, 440.0, 127);
  std::vector<double> out = render(ssg, 0.5);
  EXPECT_NEAR(peak_frequency(out, RATE, 100, 3000), 440.0, 0.5);
  // A square: the third harmonic a third of the fundamental.
  double fundamental = test_support::tone_amplitude(out, RATE, 440);
  EXPECT_NEAR(test_support::tone_amplitude(out, RATE, 1320) / fundamental, 1.0 / 3, 0.02);
  EXPECT_LT(test_support::tone_amplitude(out, RATE, 880) / fundamental, 0.01);
}

TEST(Ssg, BothSidesCarryTheVoices) {
  SsgBank a(62'500);
  a.note_on(0, 500.0, 100);
  std::vector<int16_t> out(2 * 1000);
  a.generate(out.data(), 1000);
  for (size_t i = 0; i < 1000; ++i) ASSERT_EQ(out[2 * i], out[2 * i + 1]);
  EXPECT_NE(out[100], 0);
}

TEST(Ssg, MdxNoteNumbersFollowEqualTemperament) {
  EXPECT_NEAR(mdx_note_hz(54), 440.0, 1e-9);
  EXPECT_NEAR(mdx_note_hz(66), 880.0, 1e-9);
  EXPECT_NEAR(mdx_note_hz(45), 440.0 * std::exp2(-9 / 12.0), 1e-9);
}

TEST(Ssg, VolumeIsLinearAndZeroIsSilent) {
  SsgBank ssg(62'500);
  ssg.note_on(0, 300.0, 127);
  double full = rms(render(ssg, 0.2));
  ssg.note_on(0, 300.0, 64);
  EXPECT_NEAR(rms(render(ssg, 0.2)) / full, 64.0 / 127, 0.01);
  ssg.note_on(0, 300.0, 0);
  EXPECT_EQ(rms(render(ssg, 0.1)), 0);
  ssg.note_on(0, 300.0, 127);
  ssg.note_off(0);
  EXPECT_EQ(rms(render(ssg, 0.1)), 0);
  // A full square at volume 127 stands at the level of a full FM carrier.
  EXPECT_NEAR(full, 8168, 100);
}

TEST(Ssg, AttenuationScalesEveryVoice) {
  SsgBank ssg(62'500);
  ssg.note_on(0, 300.0, 127);
  ssg.note_on(2, 700.0, 127);
  double full = rms(render(ssg, 0.2));
  ssg.set_attenuation(64);
  EXPECT_NEAR(rms(render(ssg, 0.2)) / full, 63.0 / 127, 0.01);
  ssg.set_attenuation(127);
  EXPECT_EQ(rms(render(ssg, 0.1)), 0);
}

TEST(Ssg, TonePeriodRegistersSetThePitch) {
  SsgBank ssg(62'500);
  // Period 284 on a 3.9936 MHz chip: 219.7 Hz.
  ssg.write(0x02, 284 & 0xFF);
  ssg.write(0x03, 284 >> 8);
  ssg.write(0x07, 0x38);
  ssg.write(0x09, 15);
  std::vector<double> out = render(ssg, 0.5);
  EXPECT_NEAR(peak_frequency(out, RATE, 100, 3000), 3'993'600.0 / (64 * 284), 0.3);
}

TEST(Ssg, LevelRegisterStepsThreeDecibels) {
  SsgBank ssg(62'500);
  ssg.write(0x00, 200);
  ssg.write(0x07, 0x38);
  ssg.write(0x08, 15);
  double full = rms(render(ssg, 0.2));
  for (int level : {13, 9, 1}) {
    ssg.write(0x08, uint8_t(level));
    EXPECT_NEAR(decibels(rms(render(ssg, 0.2)) / full), -3.0 * (15 - level), 0.2) << "level " << level;
  }
  ssg.write(0x08, 0);
  EXPECT_EQ(rms(render(ssg, 0.1)), 0);
}

TEST(Ssg, MixerToneBitTurnsAVoiceOff) {
  SsgBank ssg(62'500);
  ssg.write(0x00, 200);
  ssg.write(0x08, 15);
  ssg.write(0x07, 0x39);
  EXPECT_EQ(rms(render(ssg, 0.1)), 0);
  ssg.write(0x07, 0x38);
  EXPECT_GT(rms(render(ssg, 0.1)), 1000);
}

TEST(Ssg, HighTonesStayBandLimited) {
  // A 5 kHz square: harmonics at odd multiples. Everything else is folding.
  SsgBank ssg(62'500);
  ssg.note_on(0, 5000.0, 127);
  std::vector<double> out = render(ssg, 0.5);
  double fundamental = test_support::tone_amplitude(out, RATE, 5000);
  // The 9th harmonic (45 kHz) folds to 17.5 kHz: a naive square leaves it at 1/9.
  EXPECT_LT(test_support::tone_amplitude(out, RATE, 17'500) / fundamental, 0.05);
}

}  // namespace
}  // namespace machine::sound
