// MXDRV playing a song through the machine's sound: the notes come out at their
// pitch, the pan and the device assignment are heard, at the time the driver played
// them.
#include "machine_audio_fixture.h"

namespace machine::sound {
namespace {

using test_support::MdxBuilder;
using test_support::NOTE_O4_A;
using test_support::peak;
using test_support::rms;

// The same short song serves most tests: one sine voice on track 0 and one long note. The tests
// measure between 0.3 s and 0.8 s, so the note has to last beyond that. Pan 1 is left, 2 is right,
// 3 is both.
MdxBuilder sine_song(uint8_t pan = 3) {
  MdxBuilder song;
  song.sine_voice(1);
  song.track(0).voice(1).pan(pan).note(NOTE_O4_A, 200).end();
  return song;
}

// Plays the song with parts A-H on `devices` for a second.
class MachineAudioFm : public MachineAudioTest {
 protected:
  // The devices are assigned before the song starts, so the first note already goes to the chosen
  // one. Rendering begins only after this program has returned.
  void play(const MdxBuilder& song, std::array<uint8_t, 8> devices = {1, 2, 3, 4, 5, 6, 7, 8}) {
    run([&] {
      assign(devices);
      play_song(song);
      wait(1);
    });
  }
};

TEST_F(MachineAudioFm, RendersTheVirtualTimeThatRan) {
  play(sine_song());
  // Rounds up, because frame n stands at n / 48000 s and counts once its time has passed: at
  // 20,834 ns frames 0 and 1 are due. The samples are interleaved, hence the halving.
  EXPECT_EQ(out_.size() / 2, (m_.clock().now_ns() * 48'000 + NS_PER_S - 1) / NS_PER_S);
  EXPECT_GE(out_.size() / 2, 48'000u);
}

TEST_F(MachineAudioFm, O4AComesOutCloseTo440Hz) {
  play(sine_song());
  // The driver's pitch: KC 48h, KF 5, whose ROM step is 59040 >> 3.
  double expected = (59040 >> 3) * 62'500 / 1048576.0;
  // Starting at 0.3 s leaves the note's onset out. The expected pitch is 7380 * 62500 / 2^20,
  // about 439.9 Hz, and 1% is far less than a semitone (about 6%).
  double hz = test_support::peak_frequency(side(0, 0.3, 0.5), OUT_RATE, 100, 4000);
  EXPECT_NEAR(hz, expected, expected * 0.01);
  EXPECT_NEAR(hz, 440, 440 * 0.01);
}

struct PanCase {
  uint8_t pan;
  bool left;
  bool right;
};

class MachineAudioPan : public MachineAudioFm, public testing::WithParamInterface<PanCase> {};

TEST_P(MachineAudioPan, PanPutsTheEnergyOnItsSide) {
  play(sine_song(GetParam().pan));
  EXPECT_EQ(rms(side(0, 0.3, 0.5)) > 250, GetParam().left);
  EXPECT_EQ(rms(side(1, 0.3, 0.5)) > 250, GetParam().right);
  // The silent side must be exactly zero over the whole second, onset included, so even a faint
  // leak below the 250 threshold fails.
  if (!GetParam().left) {
    EXPECT_EQ(peak(side(0, 0, 1)), 0);
  }
  if (!GetParam().right) {
    EXPECT_EQ(peak(side(1, 0, 1)), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Pans, MachineAudioPan,
                         testing::Values(PanCase{1, true, false}, PanCase{2, false, true}, PanCase{3, true, true}));

TEST_F(MachineAudioFm, APartOnDevice0IsSilent) {
  play(sine_song(), {0, 2, 3, 4, 5, 6, 7, 8});
  EXPECT_EQ(peak(side(0, 0, 1)), 0);
  EXPECT_EQ(peak(side(1, 0, 1)), 0);
}

TEST_F(MachineAudioFm, APartOnAnSsgDevicePlaysASquareAtItsPitch) {
  play(sine_song(), {9, 2, 3, 4, 5, 6, 7, 8});
  std::vector<double> tone = side(0, 0.3, 0.5);
  double hz = test_support::peak_frequency(tone, OUT_RATE, 100, 4000);
  EXPECT_NEAR(hz, 440, 440 * 0.01);
  // A square: a strong third harmonic, unlike the FM sine.
  EXPECT_GT(test_support::tone_amplitude(tone, OUT_RATE, 3 * hz), 0.2 * test_support::tone_amplitude(tone, OUT_RATE, hz));
  // The SSG part reaches both sides with identical samples.
  EXPECT_EQ(side(0, 0, 1), side(1, 0, 1));
}

TEST_F(MachineAudioFm, AnAttachedSinkHasTheFramesUpToThePresentEveryPeriod) {
  struct Piece {
    Nanoseconds time_ns;
    uint64_t frames_so_far;
  };
  std::vector<Piece> pieces;
  uint64_t frames = 0;
  m_.audio().attach([&](std::span<const int16_t> out) {
    frames += out.size() / 2;
    // Several calls at one virtual time fold into a single piece, which keeps the last running
    // total.
    if (pieces.empty() || pieces.back().time_ns != m_.clock().now_ns()) pieces.push_back({m_.clock().now_ns(), 0});
    pieces.back().frames_so_far = frames;
  });
  test_support::run_on(m_, [&] {
    play_song(sine_song());
    wait(0.5);
  });
  // The sink holds references to the locals above, so it must be detached before they go out of
  // scope, also ahead of an ASSERT that may return early.
  m_.audio().detach();
  ASSERT_GT(pieces.size(), 20u);
  for (size_t i = 0; i < pieces.size(); ++i) {
    EXPECT_EQ(pieces[i].frames_so_far, samples_before(pieces[i].time_ns, OUTPUT_RATE_HZ)) << i;
    // The first piece has no predecessor and the last ends wherever the run stopped, so neither is
    // held to the full period.
    if (i > 0 && i + 1 < pieces.size()) {
      EXPECT_EQ(pieces[i].time_ns - pieces[i - 1].time_ns, MachineAudio::RENDER_PERIOD_NS);
    }
  }
  EXPECT_EQ(pieces.back().time_ns, m_.clock().now_ns());
  // Detached, it renders no more.
  m_.clock().advance(NS_PER_S);
  EXPECT_EQ(frames, samples_before(pieces.back().time_ns, OUTPUT_RATE_HZ));
}

TEST_F(MachineAudioFm, AMachineWithoutMxdrvIsSilent) {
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
