// ZINDO's PCM voices through the machine's sound: MXDRV's PCM parts play the slots of
// their notes at their time, volume and pan; the block's mute bits, the key off and the
// fade stop them; ZINDO's volume pair and switches do what zindo.h says.
#include <gtest/gtest.h>

#include "machine_audio_fixture.h"

namespace machine::sound {
namespace {

using test_support::MdxBuilder;
using test_support::NOTE_O4_A;

constexpr int PART_A = 0;
constexpr int PART_P = 8;
constexpr int PART_Q = 9;
constexpr int PART_W = 15;
constexpr double TICK_S = 56 * 256e-6;  // Timer B 200
constexpr double FULL_PCM = 8000;       // a sample of 16000 as the mix plays it
constexpr double FULL_CARRIER = 4084;   // one FM carrier at TL 0 as the mix plays it
constexpr double P_HZ = 1000;
constexpr double Q_HZ = 3000;

class PcmAudio : public MachineAudioTest {
 protected:
  // The first frame of the channel that sounds, in seconds.
  double onset(int channel) const {
    for (size_t i = 0; 2 * i < out_.size(); ++i) {
      if (std::abs(out_[2 * i + size_t(channel)]) > 100) return double(i) / OUT_RATE;
    }
    return -1;
  }
  // The last frame of the channel that sounds, in seconds.
  double offset(int channel) const {
    for (size_t i = out_.size() / 2; i-- > 0;) {
      if (std::abs(out_[2 * i + size_t(channel)]) > 100) return double(i + 1) / OUT_RATE;
    }
    return -1;
  }
  double peak_from(double from_s) const {
    return std::max(test_support::peak(side(0, from_s, 1e9)), test_support::peak(side(1, from_s, 1e9)));
  }
};

// --- the notes -------------------------------------------------------------------

class PcmWidths : public PcmAudio, public testing::WithParamInterface<int> {};

TEST_P(PcmWidths, TheAdpcmPartPlaysItsSlotsSamplesInOrderAsStored) {
  std::vector<int16_t> sample = tones({{600, 0.1}, {1200, 0.1}, {2400, 0.1}});
  MdxBuilder song;
  song.track(PART_P).note(2, 48).end();  // slot 102
  Nanoseconds start = 0;
  run([&] {
    send_sample(102, sample, GetParam());
    start = play_song(song);
    wait(1);
  });
  double begin = onset(0);
  EXPECT_NEAR(begin, seconds(start) + TICK_S, 0.003);
  EXPECT_NEAR(onset(1), begin, 0.0005);
  for (int i = 0; i < 3; ++i) {
    double from = begin + 0.1 * i + 0.015;
    double hz = 600.0 * (1 << i);
    EXPECT_NEAR(test_support::peak_frequency(side(0, from, 0.07), OUT_RATE, 300, 5000), hz, hz * 0.01) << i;
    EXPECT_NEAR(tone(0, from, 0.07, hz), FULL_PCM, FULL_PCM * 0.03) << i;
  }
  // The sample is over long before the note.
  EXPECT_EQ(peak_from(begin + 0.31), 0);
}

INSTANTIATE_TEST_SUITE_P(Bits, PcmWidths, testing::Values(16, 8));

TEST_F(PcmAudio, TheKeyOffStopsTheSample) {
  MdxBuilder song;
  song.track(PART_P).note(0, 4).rest(40).end();
  run([&] {
    send_sample(100, tones({{P_HZ, 0.5}}));
    play_song(song);
    wait(1);
  });
  double begin = onset(0);
  EXPECT_GT(tone(0, begin, 3 * TICK_S, P_HZ), 0.9 * FULL_PCM);
  EXPECT_EQ(peak_from(begin + 4 * TICK_S + 0.005), 0);
}

struct RateCase {
  uint8_t ed;
  double slower;  // than the slot as stored: as much longer and lower
};

class PcmRates : public PcmAudio, public testing::WithParamInterface<RateCase> {};

// ED r (r & 7) sets the ADPCM rate of the part's next notes; ZINDO's slots are made for
// rate 4 (15,625 Hz).
TEST_P(PcmRates, TheRateStretchesTheSampleAndLowersIt) {
  const RateCase& c = GetParam();
  constexpr double LENGTH_S = 0.05;
  constexpr double HZ = 2400;
  MdxBuilder song;
  song.track(PART_P).raw({0xED, c.ed}).note(0, 48).end();
  run([&] {
    send_sample(100, tones({{HZ, LENGTH_S}}));
    play_song(song);
    wait(1);
  });
  double begin = onset(0);
  EXPECT_NEAR(offset(0) - begin, LENGTH_S * c.slower, 0.002) << int(c.ed);
  EXPECT_NEAR(test_support::peak_frequency(side(0, begin + 0.005, LENGTH_S - 0.01), OUT_RATE, 300, 5000),
              HZ / c.slower, HZ / c.slower * 0.03)
      << int(c.ed);
}

INSTANTIATE_TEST_SUITE_P(Cases, PcmRates,
                         testing::Values(RateCase{4, 1}, RateCase{2, 2}, RateCase{0, 4}, RateCase{1, 3},
                                         RateCase{3, 1.5}, RateCase{0x0C, 1}, RateCase{6, 2}));

struct LevelCase {
  const char* name;
  int tracks;
  int part;
  uint8_t pan;
  uint8_t v;
  double gain;  // of the sample as stored
};

class PcmLevels : public PcmAudio, public testing::WithParamInterface<LevelCase> {};

TEST_P(PcmLevels, APartPlaysAtItsPcm8VolumeAndPan) {
  const LevelCase& c = GetParam();
  MdxBuilder song;
  song.track_count(c.tracks);
  song.track(c.part).pan(c.pan).volume(c.v).note(0, 48).end();
  run([&] {
    send_sample(100, tones({{P_HZ, 0.5}}, 8000));
    play_song(song);
    wait(1);
  });
  double expected = FULL_PCM / 2 * c.gain;
  EXPECT_NEAR(tone(0, 0.1, 0.3, P_HZ), c.pan & 1 ? expected : 0, expected * 0.03);
  EXPECT_NEAR(tone(1, 0.1, 0.3, P_HZ), c.pan & 2 ? expected : 0, expected * 0.03);
  if (!(c.pan & 1)) {
    EXPECT_EQ(test_support::peak(side(0, 0, 1)), 0);
  }
  if (!(c.pan & 2)) {
    EXPECT_EQ(test_support::peak(side(1, 0, 1)), 0);
  }
}

// PCM8 volume n is 1.5 dB a step from 8; the ADPCM part of a 9-track song has none.
INSTANTIATE_TEST_SUITE_P(Cases, PcmLevels,
                         testing::Values(LevelCase{"adpcm_left", 9, PART_P, 1, 8, 1},
                                         LevelCase{"adpcm_right", 9, PART_P, 2, 8, 1},
                                         LevelCase{"adpcm_has_no_volume", 9, PART_P, 3, 2, 1},
                                         LevelCase{"pcm8_p_v8", 16, PART_P, 3, 8, 1},
                                         LevelCase{"pcm8_q_v4_right", 16, PART_Q, 2, 4, 0.5},
                                         LevelCase{"pcm8_w_v12_left", 16, PART_W, 1, 12, 2},
                                         LevelCase{"pcm8_v0_silent", 16, PART_Q, 3, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- what silences them ----------------------------------------------------------

MdxBuilder p_and_q() {
  MdxBuilder song;
  song.track_count(16);
  song.track(PART_P).note(0, 64).end();
  song.track(PART_Q).note(1, 64).end();
  return song;
}

struct MuteCase {
  uint8_t bits;
  bool p_heard;
  bool q_heard;
};

class PcmMutes : public PcmAudio, public testing::WithParamInterface<MuteCase> {};

TEST_P(PcmMutes, APartSwitchedOffInTheBlockIsSilent) {
  run([&] {
    send_sample(100, tones({{P_HZ, 0.8}}));
    send_sample(101, tones({{Q_HZ, 0.8}}));
    mute_pcm(GetParam().bits);
    play_song(p_and_q());
    wait(1);
  });
  EXPECT_EQ(tone(0, 0.1, 0.5, P_HZ) > FULL_PCM / 2, GetParam().p_heard);
  EXPECT_EQ(tone(0, 0.1, 0.5, Q_HZ) > FULL_PCM / 2, GetParam().q_heard);
  EXPECT_LT(tone(0, 0.1, 0.5, P_HZ), GetParam().p_heard ? 1e9 : 1.0);
  EXPECT_LT(tone(0, 0.1, 0.5, Q_HZ), GetParam().q_heard ? 1e9 : 1.0);
  if (!GetParam().p_heard && !GetParam().q_heard) {
    EXPECT_EQ(peak_from(0), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Bits, PcmMutes,
                         testing::Values(MuteCase{0x00, true, true}, MuteCase{0x01, false, true},
                                         MuteCase{0x02, true, false}, MuteCase{0x03, false, false}));

class PcmFades : public PcmAudio, public testing::WithParamInterface<int> {};

// The FM part fades by its attenuation, the PCM parts by their PCM8 volume (the ADPCM
// part of a 9-track song plays its later notes silent from level 11); when the fade
// runs out, the output is silent from then on, though the FM voice's release is a slow
// one, until the next start.
TEST_P(PcmFades, AFadeOutEndsInSilence) {
  MdxBuilder song;
  song.track_count(GetParam()).sine_voice(1, 1);
  song.track(PART_A).fade_out(0).voice(1).loop_point().note(NOTE_O4_A, 24).loop();
  song.track(PART_P).loop_point().note(0, 24).loop();
  run([&] {
    send_sample(100, tones({{P_HZ, 0.5}}));
    play_song(song);
    wait(3);
    mxdrv(0x0400);
    wait(0.5);
  });
  std::vector<double> levels;
  for (double from = 0.05; from < 1.6; from += 0.25) levels.push_back(test_support::rms(side(0, from, 0.25)));
  for (size_t i = 1; i < levels.size(); ++i) EXPECT_LT(levels[i], levels[i - 1]) << i;
  // 62 steps of two ticks, and the driver stops at the step after.
  double end = 126 * TICK_S;
  EXPECT_GT(peak_from(end - 0.3), 0);
  EXPECT_LT(test_support::rms(side(0, end - 0.3, 0.2)), levels[0] / 300);
  EXPECT_EQ(test_support::peak(side(0, end + 0.05, 2.9 - end)), 0);
  EXPECT_EQ(test_support::peak(side(1, end + 0.05, 2.9 - end)), 0);
  // The next start is heard again.
  EXPECT_NEAR(tone(0, 3.05, 0.3, 440), tone(0, 0.05, 0.3, 440), 0.05 * tone(0, 0.05, 0.3, 440));
}

INSTANTIATE_TEST_SUITE_P(Tracks, PcmFades, testing::Values(9, 16));

// --- ZINDO's settings ------------------------------------------------------------

struct PairCase {
  uint8_t dh;
  uint8_t dl;
  double fm_gain;
  double pcm_gain;
};

class VolumePair : public PcmAudio, public testing::WithParamInterface<PairCase> {};

TEST_P(VolumePair, DhIsTheFmLevelAndDlThePcmLevel) {
  MdxBuilder song;
  song.sine_voice(1);
  song.track(PART_A).voice(1).at_volume(0).note(NOTE_O4_A, 48).end();
  song.track(PART_P).note(1, 48).end();
  run([&] {
    send_sample(101, tones({{Q_HZ, 0.6}}));
    zindo(0x0021, uint16_t(GetParam().dh << 8 | GetParam().dl));
    play_song(song);
    wait(1);
  });
  double fm = tone(0, 0.15, 0.3, 440);
  double pcm = tone(0, 0.15, 0.3, Q_HZ);
  EXPECT_NEAR(fm, FULL_CARRIER * GetParam().fm_gain, FULL_CARRIER * 0.03);
  EXPECT_NEAR(pcm, FULL_PCM * GetParam().pcm_gain, FULL_PCM * 0.03);
  if (GetParam().fm_gain == 0) {
    EXPECT_LT(fm, 1.0);
  }
  if (GetParam().pcm_gain == 0) {
    EXPECT_LT(pcm, 1.0);
  }
}

// 15 full, 2 dB a step below, 0 silent.
INSTANTIATE_TEST_SUITE_P(Pairs, VolumePair,
                         testing::Values(PairCase{15, 15, 1, 1}, PairCase{0, 15, 0, 1}, PairCase{15, 0, 1, 0},
                                         PairCase{9, 15, 0.2512, 1}, PairCase{15, 12, 1, 0.5012},
                                         PairCase{1, 15, 0.0398, 1}));

TEST_F(PcmAudio, TheVolumePairMovesTheLevelsOfNotesAlreadySounding) {
  MdxBuilder song;
  song.sine_voice(1);
  song.track(PART_A).voice(1).at_volume(0).note(NOTE_O4_A, 64).end();
  song.track(PART_P).note(1, 64).end();
  run([&] {
    send_sample(101, tones({{Q_HZ, 0.8}}));
    play_song(song);
    wait(0.3);
    zindo(0x0021, 0x0F00);
    wait(0.2);
    zindo(0x0021, 0x000F);
    wait(0.4);
  });
  EXPECT_GT(tone(0, 0.1, 0.15, Q_HZ), 0.95 * FULL_PCM);
  EXPECT_LT(tone(0, 0.35, 0.1, Q_HZ), 1.0);
  EXPECT_GT(tone(0, 0.35, 0.1, 440), 0.95 * FULL_CARRIER);
  EXPECT_LT(tone(0, 0.55, 0.1, 440), 1.0);
  EXPECT_GT(tone(0, 0.55, 0.1, Q_HZ), 0.95 * FULL_PCM);
}

struct SwitchCase {
  const char* name;
  uint16_t switches;  // DH volume control, DL multi channel
  double p_gain;
  double q_gain;
};

class Switches : public PcmAudio, public testing::WithParamInterface<SwitchCase> {};

// P at v8, Q at v4 (half as stored).
TEST_P(Switches, VolumeControlAndMultiChannel) {
  MdxBuilder song;
  song.track_count(16);
  song.track(PART_P).note(0, 48).end();
  song.track(PART_Q).volume(4).note(1, 48).end();
  run([&] {
    send_sample(100, tones({{P_HZ, 0.6}}));
    send_sample(101, tones({{Q_HZ, 0.6}}));
    zindo(0x0025, GetParam().switches);
    play_song(song);
    wait(1);
  });
  EXPECT_NEAR(tone(0, 0.1, 0.4, P_HZ), FULL_PCM * GetParam().p_gain, FULL_PCM * 0.03);
  EXPECT_NEAR(tone(0, 0.1, 0.4, Q_HZ), FULL_PCM * GetParam().q_gain, FULL_PCM * 0.03);
  if (GetParam().q_gain == 0) {
    EXPECT_LT(tone(0, 0.1, 0.4, Q_HZ), 1.0);
  }
  EXPECT_EQ(m_.zindo()->samples().sample(101)->plays, GetParam().q_gain == 0 ? 0u : 1u);
}

INSTANTIATE_TEST_SUITE_P(Cases, Switches,
                         testing::Values(SwitchCase{"both_on", 0x0101, 1, 0.5},
                                         SwitchCase{"volume_control_off", 0x0001, 1, 1},
                                         SwitchCase{"multi_channel_off", 0x0100, 1, 0},
                                         SwitchCase{"both_off", 0x0000, 1, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PcmAudio, SwitchesActOnNotesAlreadySounding) {
  MdxBuilder song;
  song.track_count(16);
  song.track(PART_P).note(0, 64).end();
  song.track(PART_Q).volume(4).note(1, 64).end();
  run([&] {
    send_sample(100, tones({{P_HZ, 0.8}}));
    send_sample(101, tones({{Q_HZ, 0.8}}));
    play_song(song);
    wait(0.25);
    zindo(0x0025, 0x0001);  // volume control off
    wait(0.2);
    zindo(0x0025, 0x0000);  // multi channel off too
    wait(0.4);
  });
  EXPECT_NEAR(tone(0, 0.08, 0.15, Q_HZ), FULL_PCM / 2, FULL_PCM * 0.03);
  EXPECT_NEAR(tone(0, 0.3, 0.12, Q_HZ), FULL_PCM, FULL_PCM * 0.03);
  EXPECT_LT(tone(0, 0.5, 0.2, Q_HZ), 1.0);
  EXPECT_NEAR(tone(0, 0.5, 0.2, P_HZ), FULL_PCM, FULL_PCM * 0.03);
}

// --- the samples -----------------------------------------------------------------

TEST_F(PcmAudio, ASlotSentAgainPlaysItsNewSample) {
  MdxBuilder song;
  song.track(PART_P).note(0, 16).end();
  run([&] {
    send_sample(100, tones({{P_HZ, 0.2}}));
    play_song(song);
    wait(0.4);
    send_sample(100, tones({{Q_HZ, 0.2}}));
    play_song(song);
    wait(0.4);
  });
  EXPECT_GT(tone(0, 0.03, 0.15, P_HZ), 0.9 * FULL_PCM);
  EXPECT_GT(tone(0, 0.43, 0.15, Q_HZ), 0.9 * FULL_PCM);
  EXPECT_LT(tone(0, 0.43, 0.15, P_HZ), 0.01 * FULL_PCM);
}

TEST_F(PcmAudio, AClearedSlotPlaysNothing) {
  MdxBuilder song;
  song.track(PART_P).note(0, 16).end();
  run([&] {
    send_sample(100, tones({{P_HZ, 0.2}}));
    play_song(song);
    wait(0.4);
    zindo(0x0900);
    play_song(song);
    wait(0.4);
  });
  EXPECT_GT(tone(0, 0.03, 0.15, P_HZ), 0.9 * FULL_PCM);
  EXPECT_EQ(peak_from(0.4), 0);
}

}  // namespace
}  // namespace machine::sound
