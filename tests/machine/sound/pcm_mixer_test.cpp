// The PCM voices: samples played in order as stored (16- and 8-bit), the PCM8 volume,
// the pan, the output pair, and stops and re-starts that ramp instead of clicking.
#include <gtest/gtest.h>

#include <cmath>

#include "machine/sound/pcm_mixer.h"

namespace machine::sound {
namespace {

// Drives the PCM voices through the mixer's public calls: a test makes its own PcmMixer, starts
// voices with play, renders interleaved stereo floats and compares one side with exact values or
// with a bound on the largest jump. Test data is written as 16-bit numbers, stored low byte first,
// and turned into samples by decode_pcm. At unity volume the output keeps the sample's own scale,
// so a stored 32767 comes out as 32767 and not as 1. Rendering moves the voices on, so a second
// render continues where the first one ended.
std::vector<uint8_t> words(std::initializer_list<int16_t> values) {
  std::vector<uint8_t> bytes;
  for (int16_t v : values) {
    bytes.push_back(uint8_t(v));
    bytes.push_back(uint8_t(uint16_t(v) >> 8));
  }
  return bytes;
}

PcmSamples constant(int16_t value, size_t frames) {
  return std::make_shared<const std::vector<int16_t>>(frames, value);
}

std::vector<float> render(PcmMixer& mixer, size_t frames) {
  std::vector<float> out(2 * frames);
  mixer.generate(out.data(), frames);
  return out;
}

std::vector<float> side(const std::vector<float>& stereo, int channel) {
  std::vector<float> out;
  for (size_t i = size_t(channel); i < stereo.size(); i += 2) out.push_back(stereo[i]);
  return out;
}

// The click measure: the largest jump between neighbouring frames. A constant signal gives 0
// whatever its level, and so does one of fewer than two frames.
float largest_step(const std::vector<float>& signal) {
  float most = 0;
  for (size_t i = 1; i < signal.size(); ++i) most = std::max(most, std::abs(signal[i] - signal[i - 1]));
  return most;
}

TEST(PcmMixer, PlaysSixteenBitSamplesInOrderThenStops) {
  PcmMixer mixer;
  mixer.play(0, decode_pcm(words({100, -200, 300, 32767, -32768, 5}), 16), PCM_UNITY_VOLUME);
  EXPECT_TRUE(mixer.playing(0));
  std::vector<float> out = render(mixer, 8);
  EXPECT_EQ(side(out, 0), (std::vector<float>{100, -200, 300, 32767, -32768, 5, 0, 0}));
  EXPECT_EQ(side(out, 1), side(out, 0));
  EXPECT_FALSE(mixer.playing(0));
}

TEST(PcmMixer, PlaysEightBitSamplesScaledToSixteen) {
  PcmMixer mixer;
  std::vector<uint8_t> bytes{0x01, 0xFF, 0x7F, 0x80};
  mixer.play(3, decode_pcm(bytes, 8), PCM_UNITY_VOLUME);
  // The byte is signed and moves to the high half: 0x7F is 127 * 256 = 32512 and 0x80 is -128 *
  // 256 = -32768. The fifth frame lies past the end and is 0.
  EXPECT_EQ(side(render(mixer, 5), 0), (std::vector<float>{256, -256, 32512, -32768, 0}));
}

TEST(PcmMixer, ATrailingOddByteOfSixteenBitDataIsDropped) {
  std::vector<uint8_t> bytes = words({7, 8});
  bytes.push_back(0x55);
  EXPECT_EQ(*decode_pcm(bytes, 16), (std::vector<int16_t>{7, 8}));
}

TEST(PcmMixer, TheSampleOutlivesTheDriversCopy) {
  PcmMixer mixer;
  {
    // The inner scope destroys the bytes before anything is rendered, so the decoded sample must
    // own its values.
    std::vector<uint8_t> slot = words({1, 2, 3});
    mixer.play(0, decode_pcm(slot, 16), PCM_UNITY_VOLUME);
  }
  EXPECT_EQ(side(render(mixer, 3), 0), (std::vector<float>{1, 2, 3}));
}

TEST(PcmMixer, VoicesAddUp) {
  PcmMixer mixer;
  mixer.play(0, constant(1000, 4), PCM_UNITY_VOLUME);
  mixer.play(7, constant(-300, 2), PCM_UNITY_VOLUME);
  // Two frames of 1000 - 300 = 700, then voice 7 has run out and voice 0 goes on alone.
  EXPECT_EQ(side(render(mixer, 4), 0), (std::vector<float>{700, 700, 1000, 1000}));
}

struct VolumeCase {
  uint8_t volume;
  double gain_db;
};

class PcmVolume : public testing::TestWithParam<VolumeCase> {};

TEST_P(PcmVolume, Pcm8VolumeStepsOneAndAHalfDecibels) {
  PcmMixer mixer;
  mixer.play(0, constant(10000, 16), GetParam().volume);
  // At volume 15 this is about 33,600, more than 16 bits hold, so the mixer must not clip its
  // float output.
  float value = side(render(mixer, 8), 0)[4];
  EXPECT_NEAR(20 * std::log10(value / 10000), GetParam().gain_db, 0.01);
}

// Volume 8 is unity and four steps double the amplitude, 6.02 dB; the seven steps up to 15 make 7
// * 1.505 = 10.54 dB.
INSTANTIATE_TEST_SUITE_P(Volumes, PcmVolume,
                         testing::Values(VolumeCase{8, 0}, VolumeCase{12, 6.02}, VolumeCase{4, -6.02},
                                         VolumeCase{15, 10.54}, VolumeCase{1, -10.54}));

TEST(PcmMixer, VolumeZeroIsSilent) {
  PcmMixer mixer;
  mixer.play(0, constant(10000, 16), 0);
  EXPECT_EQ(largest_step(side(render(mixer, 16), 0)), 0);
}

TEST(PcmMixer, PanPicksTheSides) {
  PcmMixer mixer;
  mixer.play(0, constant(1000, 8), PCM_UNITY_VOLUME, 1);
  mixer.play(1, constant(500, 8), PCM_UNITY_VOLUME, 2);
  // Pan 0 goes to neither side: if this voice leaked, the sums below would read 1001 or 501.
  mixer.play(2, constant(1, 8), PCM_UNITY_VOLUME, 0);
  std::vector<float> out = render(mixer, 4);
  EXPECT_EQ(side(out, 0), (std::vector<float>{1000, 1000, 1000, 1000}));
  EXPECT_EQ(side(out, 1), (std::vector<float>{500, 500, 500, 500}));
}

TEST(PcmMixer, StopFadesOutOverTheRampWithoutAClick) {
  PcmMixer mixer;
  mixer.play(0, constant(16000, 10000), PCM_UNITY_VOLUME);
  render(mixer, 100);
  mixer.stop(0);
  // The voice counts as stopped at once, although its tail is still to be rendered.
  EXPECT_FALSE(mixer.playing(0));
  std::vector<float> out = side(render(mixer, 100), 0);
  EXPECT_GT(out[0], 15000);
  // A straight fade from 16000 moves by 16000 / RAMP_FRAMES a frame; the 1 leaves room for
  // rounding.
  EXPECT_LE(largest_step(out), 16000.0f / PcmMixer::RAMP_FRAMES + 1);
  for (size_t i = PcmMixer::RAMP_FRAMES; i < out.size(); ++i) ASSERT_EQ(out[i], 0) << i;
}

TEST(PcmMixer, ANewNoteFadesTheOldOneUnderIt) {
  PcmMixer mixer;
  mixer.play(0, constant(16000, 10000), PCM_UNITY_VOLUME);
  render(mixer, 100);
  // The new sample is all zeros, so whatever is heard from here on is the old note's tail.
  mixer.play(0, constant(0, 1000), PCM_UNITY_VOLUME);
  std::vector<float> out = side(render(mixer, 100), 0);
  EXPECT_LE(largest_step(out), 16000.0f / PcmMixer::RAMP_FRAMES + 1);
  EXPECT_EQ(out[PcmMixer::RAMP_FRAMES], 0);
  EXPECT_TRUE(mixer.playing(0));
}

TEST(PcmMixer, VolumeChangesGlide) {
  PcmMixer mixer;
  mixer.play(0, constant(16000, 10000), PCM_UNITY_VOLUME);
  render(mixer, 10);
  // Volume 0 is not a stop: the voice falls silent but keeps running through its sample, as the
  // last check shows.
  mixer.set_volume(0, 0);
  std::vector<float> out = side(render(mixer, 100), 0);
  EXPECT_LE(largest_step(out), 16000.0f / PcmMixer::RAMP_FRAMES + 1);
  EXPECT_EQ(out.back(), 0);
  EXPECT_TRUE(mixer.playing(0));
}

TEST(PcmMixer, OutputGainScalesEachSide) {
  PcmMixer mixer;
  mixer.set_output_gain(0.5f, 0.0f);
  mixer.play(0, constant(1000, 100), PCM_UNITY_VOLUME);
  std::vector<float> out = render(mixer, 100);
  // Only the last frame is compared, so the test holds whether the gain applies at once or glides
  // in.
  EXPECT_FLOAT_EQ(side(out, 0)[99], 500);
  EXPECT_FLOAT_EQ(side(out, 1)[99], 0);
}

TEST(PcmMixer, BadVoiceNumbersAreIgnored) {
  PcmMixer mixer;
  mixer.play(-1, constant(1000, 10), PCM_UNITY_VOLUME);
  mixer.play(PCM_VOICES, constant(1000, 10), PCM_UNITY_VOLUME);
  mixer.stop(99);
  mixer.set_volume(8, 3);
  mixer.set_pan(-5, 1);
  mixer.play(2, nullptr, PCM_UNITY_VOLUME);
  EXPECT_FALSE(mixer.playing(PCM_VOICES));
  EXPECT_FALSE(mixer.playing(2));
  EXPECT_EQ(largest_step(side(render(mixer, 10), 0)), 0);
}

}  // namespace
}  // namespace machine::sound
