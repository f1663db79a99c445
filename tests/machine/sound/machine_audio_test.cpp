// MXDRV playing a song through the machine's sound: the notes come out at their
// pitch, the pan and the device assignment are heard, at the time the driver played
// them.
#include <gtest/gtest.h>

#include <cmath>

#include "machine/machine.h"
#include "machine/mxdrv/mxdrv.h"
#include "machine/sound/machine_audio.h"
#include "runtime/cpu.h"
#include "support/audio_analysis.h"
#include "support/mdx_builder.h"
#include "support/run_on.h"

namespace machine::sound {
namespace {

using test_support::MdxBuilder;
using test_support::NOTE_O4_A;
using test_support::peak;
using test_support::rms;

constexpr double OUT_RATE = 48'000;

// One carrier (C2 of connection 7), no feedback: a plain sine.
MdxBuilder sine_song(uint8_t pan = 3) {
  std::array<uint8_t, 27> voice{};
  voice[0] = 1;
  voice[1] = 7;
  voice[2] = 0x0F;
  for (int op = 0; op < 4; ++op) {
    voice[size_t(3 + op)] = 0x01;
    voice[size_t(7 + op)] = op == 3 ? 0x00 : 0x7F;
    voice[size_t(11 + op)] = 0x1F;
    voice[size_t(23 + op)] = 0x0F;
  }
  MdxBuilder song;
  song.voice_bytes(voice);
  song.track(0).voice(1).pan(pan).note(NOTE_O4_A, 200).end();
  return song;
}

class MachineAudioTest : public testing::Test {
 protected:
  static Regs call(uint16_t ax, Regs regs = {}) {
    regs.ax = ax;
    runtime::int86(mxdrv::INT_MXDRV, regs);
    return regs;
  }
  // Loads and plays the song from a program, with parts A-H on `devices`, and lets a
  // second of virtual time pass; then renders it.
  void play(const MdxBuilder& song, std::array<uint8_t, 8> devices = {1, 2, 3, 4, 5, 6, 7, 8}) {
    std::vector<uint8_t> bytes = song.build();
    test_support::run_on(m_, [&] {
      Regs regs;
      regs.ds = runtime::program_segments().data;
      runtime::copy_in({regs.ds, 0}, devices.data(), devices.size());
      regs.bx = 0;
      call(0x0D03, regs);
      runtime::copy_in({regs.ds, 0}, bytes.data(), bytes.size());
      regs.cx = uint16_t(bytes.size());
      ASSERT_FALSE(call(0x0200, regs).carry());
      call(0x0400);
      Nanoseconds until = m_.clock().now_ns() + NS_PER_S;
      while (m_.clock().next_event_ns() <= until) m_.idle();
    });
    audio_.render([this](std::span<const int16_t> frames) { out_.insert(out_.end(), frames.begin(), frames.end()); });
  }
  std::vector<double> side(int channel, double from_s, double length_s) const {
    return test_support::channel_of(std::span<const int16_t>(out_), channel, size_t(from_s * OUT_RATE),
                                    size_t(length_s * OUT_RATE));
  }

  Machine m_{{}};
  MachineAudio audio_{m_};
  std::vector<int16_t> out_;
};

TEST_F(MachineAudioTest, RendersTheVirtualTimeThatRan) {
  play(sine_song());
  EXPECT_EQ(out_.size() / 2, (m_.clock().now_ns() * 48'000 + NS_PER_S - 1) / NS_PER_S);
  EXPECT_GE(out_.size() / 2, 48'000u);
}

TEST_F(MachineAudioTest, O4AComesOutCloseTo440Hz) {
  play(sine_song());
  // The driver's pitch: KC 48h, KF 5, whose ROM value is 1837 * 2^(5/768).
  double expected = 1837 * std::exp2(5 / 768.0) * 16 / 4 * 62'500 / 1048576;
  double hz = test_support::peak_frequency(side(0, 0.3, 0.5), OUT_RATE, 100, 4000);
  EXPECT_NEAR(hz, expected, expected * 0.01);
  EXPECT_NEAR(hz, 440, 440 * 0.01);
}

struct PanCase {
  uint8_t pan;
  bool left;
  bool right;
};

class MachineAudioPan : public MachineAudioTest, public testing::WithParamInterface<PanCase> {};

TEST_P(MachineAudioPan, PanPutsTheEnergyOnItsSide) {
  play(sine_song(GetParam().pan));
  EXPECT_EQ(rms(side(0, 0.3, 0.5)) > 500, GetParam().left);
  EXPECT_EQ(rms(side(1, 0.3, 0.5)) > 500, GetParam().right);
  if (!GetParam().left) {
    EXPECT_EQ(peak(side(0, 0, 1)), 0);
  }
  if (!GetParam().right) {
    EXPECT_EQ(peak(side(1, 0, 1)), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Pans, MachineAudioPan,
                         testing::Values(PanCase{1, true, false}, PanCase{2, false, true}, PanCase{3, true, true}));

TEST_F(MachineAudioTest, APartOnDevice0IsSilent) {
  play(sine_song(), {0, 2, 3, 4, 5, 6, 7, 8});
  EXPECT_EQ(peak(side(0, 0, 1)), 0);
  EXPECT_EQ(peak(side(1, 0, 1)), 0);
}

TEST_F(MachineAudioTest, APartOnAnSsgDevicePlaysASquareAtItsPitch) {
  play(sine_song(), {9, 2, 3, 4, 5, 6, 7, 8});
  std::vector<double> tone = side(0, 0.3, 0.5);
  double hz = test_support::peak_frequency(tone, OUT_RATE, 100, 4000);
  EXPECT_NEAR(hz, 440, 440 * 0.01);
  // A square: a strong third harmonic, unlike the FM sine.
  EXPECT_GT(test_support::tone_amplitude(tone, OUT_RATE, 3 * hz), 0.2 * test_support::tone_amplitude(tone, OUT_RATE, hz));
  EXPECT_EQ(side(0, 0, 1), side(1, 0, 1));
}

TEST_F(MachineAudioTest, AMachineWithoutMxdrvIsSilent) {
  MachineConfig config;
  config.mxdrv_version.reset();
  Machine quiet(config);
  MachineAudio audio(quiet);
  quiet.clock().advance(100 * NS_PER_MS);
  std::vector<int16_t> out;
  audio.render([&](std::span<const int16_t> frames) { out.insert(out.end(), frames.begin(), frames.end()); });
  EXPECT_EQ(out.size(), 2u * 4800);
  EXPECT_EQ(*std::max_element(out.begin(), out.end()), 0);
}

}  // namespace
}  // namespace machine::sound
