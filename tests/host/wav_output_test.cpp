// The run's sound in a file and on its way to the audio device: --wav holds exactly the
// virtual time that ran, from power-on, as 16-bit stereo at 48 kHz; the window's ring
// gets the same frames and, at the end, the output muted without a click.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "host/headless.h"
#include "host/run_sound.h"
#include "host/scripted_run.h"
#include "host_fixture.h"
#include "machine/sound/mixer.h"
#include "runtime/cpu.h"
#include "support/audio_analysis.h"
#include "support/mdx_builder.h"

namespace host {
namespace {

constexpr double RATE = 48'000;

int poll_forever() {
  for (;;) runtime::peek8(0, 0);
}

// The machine's time runs on to `until_ns` with its interrupts served, as while a
// program waits for a key.
void idle_until(machine::Machine& machine, machine::Nanoseconds until_ns) {
  while (machine.clock().next_event_ns() <= until_ns) machine.idle();
  machine.clock().advance(until_ns - machine.clock().now_ns());
}

uint32_t u32(const std::string& bytes, size_t at) {
  uint32_t v = 0;
  std::memcpy(&v, bytes.data() + at, 4);
  return v;
}
uint16_t u16(const std::string& bytes, size_t at) {
  uint16_t v = 0;
  std::memcpy(&v, bytes.data() + at, 2);
  return v;
}

class WavOutput : public ScratchFolder {
 protected:
  WavOutput() {
    options.headless = true;
    test_support::MdxBuilder song;
    song.sine_voice(1);
    song.track(0).voice(1).pan(1).loop_point().note(test_support::NOTE_O4_A, 96).loop();
    std::vector<uint8_t> bytes = song.build();
    std::ofstream(path("sine.mdx"), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
    options.machine.mxdrv_preload = path("sine.mdx");
  }

  // The WAV's frames, after checking its header.
  std::vector<int16_t> wav_frames(const std::string& name) {
    std::string bytes = read(name);
    if (bytes.size() < 80) {
      ADD_FAILURE() << "no WAV header";
      return {};
    }
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(u32(bytes, 4), bytes.size() - 8);
    EXPECT_EQ(bytes.substr(8, 8), "WAVEJUNK");
    EXPECT_EQ(bytes.substr(48, 4), "fmt ");
    EXPECT_EQ(u16(bytes, 56), 1);       // PCM
    EXPECT_EQ(u16(bytes, 58), 2);       // stereo
    EXPECT_EQ(u32(bytes, 60), 48'000u);
    EXPECT_EQ(u16(bytes, 70), 16);
    EXPECT_EQ(bytes.substr(72, 4), "data");
    EXPECT_EQ(u32(bytes, 76), bytes.size() - 80);
    std::vector<int16_t> frames((bytes.size() - 80) / 2);
    std::memcpy(frames.data(), bytes.data() + 80, 2 * frames.size());
    return frames;
  }

  HostOptions options;
  std::ostringstream out, errors;
};

struct LengthCase {
  const char* name;
  const char* keys;
  uint32_t tail_ms;
};

class WavLengths : public WavOutput, public testing::WithParamInterface<LengthCase> {};

TEST_P(WavLengths, TheFileHoldsExactlyTheVirtualTimeThatRan) {
  options.keys = GetParam().keys;
  options.tail_ms = GetParam().tail_ms;
  options.wav_path = path("a.wav");
  options.dump_path = path("d.json");
  EXPECT_EQ(run_headless(options, poll_forever, out, errors), 124);
  EXPECT_EQ(errors.str(), "");
  std::vector<int16_t> frames = wav_frames("a.wav");
  uint64_t time_ns = read_json("d.json")["time_ns"];
  EXPECT_GE(time_ns, uint64_t(GetParam().tail_ms) * machine::NS_PER_MS);
  EXPECT_EQ(frames.size() / 2, machine::sound::samples_before(time_ns, 48'000));
}

INSTANTIATE_TEST_SUITE_P(Runs, WavLengths,
                         testing::Values(LengthCase{"tail_only", "", 300}, LengthCase{"a_wait", "wait:1234", 7},
                                         LengthCase{"keys", "A B wait:95", 500}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WavOutput, TheSongPlayingSincePowerOnIsInTheFileFromItsStart) {
  options.tail_ms = 1000;
  options.wav_path = path("a.wav");
  run_headless(options, poll_forever, out, errors);
  std::vector<int16_t> frames = wav_frames("a.wav");
  std::vector<double> left = test_support::channel_of(std::span<const int16_t>(frames), 0);
  std::vector<double> right = test_support::channel_of(std::span<const int16_t>(frames), 1);
  // The first tick comes one Timer-B period (14.3 ms) after power-on.
  std::vector<double> start(left.begin(), left.begin() + long(0.014 * RATE));
  EXPECT_EQ(test_support::peak(start), 0);
  std::vector<double> note(left.begin() + long(0.1 * RATE), left.begin() + long(0.6 * RATE));
  EXPECT_NEAR(test_support::peak_frequency(note, RATE, 100, 4000), 440, 440 * 0.01);
  EXPECT_GT(test_support::rms(note), 250);
  EXPECT_EQ(test_support::peak(right), 0);
}

TEST_F(WavOutput, AFileThatCannotBeMadeIsNamedWithTheUnusableStatusAndNothingRuns) {
  options.wav_path = path("no/such/folder/a.wav");
  options.dump_path = path("d.json");
  EXPECT_EQ(run_headless(options, poll_forever, out, errors), 64);
  EXPECT_NE(errors.str().find("a.wav"), std::string::npos) << errors.str();
  EXPECT_EQ(errors.str().find('\n'), errors.str().size() - 1);
  EXPECT_FALSE(exists("d.json"));
}

// The window's way: the device pulls from the ring what the file gets, and the end
// mutes it.
TEST_F(WavOutput, TheRingGetsTheSameFramesAndEndsMuted) {
  constexpr size_t PULL_FRAMES = 960;  // 20 ms
  machine::Machine machine(options.machine);
  AudioRing ring;
  std::vector<int16_t> pulled;
  auto pull = [&](size_t frames) {
    std::vector<int16_t> piece(2 * frames);
    ring.pull(piece);
    pulled.insert(pulled.end(), piece.begin(), piece.end());
  };
  {
    RunSound sound(machine, path("a.wav"), &ring);
    idle_until(machine, 20 * machine::NS_PER_MS);
    EXPECT_EQ(ring.fill_frames(), 960u);
    pull(PULL_FRAMES);  // silence: the ring waits to hold 40 ms first
    for (int ms = 40; ms <= 80; ms += 20) {
      idle_until(machine, ms * machine::NS_PER_MS);
      pull(PULL_FRAMES);
    }
    idle_until(machine, 100 * machine::NS_PER_MS);
    sound.finish();
  }
  pull(ring.fill_frames());
  std::vector<int16_t> file = wav_frames("a.wav");
  ASSERT_EQ(file.size() / 2, 4800u);
  EXPECT_EQ(test_support::peak(test_support::channel_of(std::span<const int16_t>(pulled), 0, 0, PULL_FRAMES)), 0);
  std::vector<int16_t> heard(pulled.begin() + 2 * PULL_FRAMES, pulled.end());
  ASSERT_GT(heard.size(), file.size() + 2 * machine::sound::MasterGain::MUTE_RAMP_FRAMES);
  EXPECT_TRUE(std::equal(file.begin(), file.end(), heard.begin()));
  // The note sounds when the run ends; what follows falls to silence in a straight line.
  std::vector<double> left = test_support::channel_of(std::span<const int16_t>(heard), 0);
  double level = test_support::peak(std::span<const double>(left).subspan(4000, 800));
  EXPECT_GT(level, 500);
  for (size_t i = 4800; i < left.size(); ++i) {
    double ramp = 1.0 - double(i - 4800) / machine::sound::MasterGain::MUTE_RAMP_FRAMES;
    EXPECT_LE(std::abs(left[i]), level * std::max(ramp, 0.0) + 2) << i;
  }
  EXPECT_EQ(left.back(), 0);
}

}  // namespace
}  // namespace host
