// hervo --export: the song alone, played by the selector as RETURN plays it and
// recorded from the driver's start for its passes and the driver's fade, to the tick of
// its end; a song that ends by itself ends the file there. The drums the selector sent
// to ZINDO are in it. What cannot be used is one line and the unusable status, with no
// file made.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

#include "host/export_recorder.h"
#include "host/headless.h"
#include "host/options.h"
#include "host/scripted_run.h"
#include "host/song_export.h"
#include "host_fixture.h"
#include "support/audio_analysis.h"
#include "support/mdx_builder.h"
#include "support/pdx_builder.h"

namespace host {
namespace {

using machine::NS_PER_MS;
using machine::NS_PER_S;

// The song's tempo, from its first tick on: Timer B 217, a tick every 39 x 256 us.
constexpr uint8_t TIMER_B = 217;
constexpr double TICK_MS = 39 * 0.256;
// The driver's first tick comes one period of its start tempo (Timer B 200) after play.
constexpr double FIRST_TICK_MS = 56 * 0.256;
constexpr size_t WAV_HEADER_BYTES = 80;

// Where tick `tick` (1 the first) falls after the start, in 48 kHz frames.
double frame_of_tick(size_t tick) { return (FIRST_TICK_MS + double(tick - 1) * TICK_MS) * 48.0; }

// A pass is 96 ticks: the FM part sounds in its first half, the drum (PCM) in its
// second; the count rises in tick 96k + 1.
std::string song_bytes(bool loops) {
  test_support::MdxBuilder song;
  song.title("Export test").pdx("DRUMS").sine_voice(1);
  test_support::MdxTrack& fm = song.track(0).tempo(TIMER_B).voice(1).volume(15);
  test_support::MdxTrack& drum = song.track(8);
  if (loops) {
    fm.loop_point();
    drum.loop_point();
  }
  fm.note(test_support::NOTE_O4_A, 48).rest(48);
  drum.rest(48).note(0, 48);
  if (loops) {
    fm.loop();
    drum.loop();
  } else {
    fm.end();
    drum.end();
  }
  std::vector<uint8_t> bytes = song.build();
  return std::string(bytes.begin(), bytes.end());
}

// Half a second of loud ADPCM: runs of the largest step up and down.
std::string drum_bank() {
  std::string sample;
  for (int i = 0; i < 4000; ++i) sample.push_back(i / 8 % 2 ? '\xFF' : '\x77');
  return test_support::make_pdx({sample});
}

class Export : public ScratchFolder {
 protected:
  Export() {
    std::filesystem::create_directory(path("songs"));
    add("songs/Looping song.mdx", song_bytes(true));
    add("songs/ENDS.MDX", song_bytes(false));
    add("songs/DRUMS.PDX", drum_bank());
    add("songs/junk.mdx", "MDX? no");
    add("songs/notes.txt", "words");
  }
  void add(const std::string& name, const std::string& bytes) const {
    std::ofstream(path(name), std::ios::binary) << bytes;
  }

  int run(std::vector<std::string> args, Terminal terminal = {}) {
    ParseResult parsed = parse_options(args);
    if (const auto* early = std::get_if<EarlyExit>(&parsed)) {
      ADD_FAILURE() << early->message;
      return -1;
    }
    out.str("");
    errors.str("");
    return run_export(std::get<HostOptions>(parsed), default_program(), out, errors, std::move(terminal));
  }

  std::vector<int16_t> wav_frames(const std::string& name) const {
    std::string bytes = read(name);
    if (bytes.size() < WAV_HEADER_BYTES || bytes.substr(72, 4) != "data") {
      ADD_FAILURE() << "no WAV file " << name;
      return {};
    }
    std::vector<int16_t> samples((bytes.size() - WAV_HEADER_BYTES) / 2);
    std::memcpy(samples.data(), bytes.data() + WAV_HEADER_BYTES, 2 * samples.size());
    return samples;
  }

  std::ostringstream out, errors;
};

struct LengthCase {
  const char* name;
  const char* song;
  std::vector<std::string> options;
  size_t end_tick;  // the tick of the song's end in the file
};

class ExportLength : public Export, public testing::WithParamInterface<LengthCase> {};

TEST_P(ExportLength, IsTheSongsPassesAndFadeToTheFrame) {
  const LengthCase& c = GetParam();
  std::vector<std::string> args = {"--export", path(std::string("songs/") + c.song), "-o", path("song.wav")};
  args.insert(args.end(), c.options.begin(), c.options.end());
  EXPECT_EQ(run(args), 0);
  EXPECT_EQ(errors.str(), "");
  EXPECT_EQ(out.str(), "");
  std::vector<int16_t> samples = wav_frames("song.wav");
  EXPECT_NEAR(double(samples.size() / 2), frame_of_tick(c.end_tick), 1.0);
}

// At Timer B 217 the fade's 63 steps come nearest 8 s at 13 ticks a step (8.18 s), 3 s
// at 5 (3.15 s).
INSTANTIATE_TEST_SUITE_P(
    Cases, ExportLength,
    testing::Values(LengthCase{"two_passes_and_eight_seconds", "Looping song.mdx", {}, 193 + 63 * 13},
                    LengthCase{
                        "one_pass_and_three_seconds", "Looping song.mdx", {"--loops", "1", "--fade", "3"}, 97 + 63 * 5},
                    LengthCase{"no_fade", "Looping song.mdx", {"--fade", "0"}, 193},
                    LengthCase{"a_song_that_ends", "ENDS.MDX", {"--loops", "3"}, 97}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Export, HoldsTheSongFromItsFirstTickWithItsDrumsAndFadesToSilence) {
  ASSERT_EQ(run({"--export", path("songs/Looping song.mdx"), "-o", path("song.wav")}), 0);
  std::vector<int16_t> samples = wav_frames("song.wav");
  auto level = [&](double from_frame, double to_frame) {
    std::vector<double> left = test_support::channel_of(std::span<const int16_t>(samples), 0, size_t(from_frame),
                                                        size_t(to_frame - from_frame));
    return test_support::rms(left);
  };
  // Nothing before the first tick: the selector's start-up is not in the file.
  EXPECT_EQ(level(0, frame_of_tick(1) - 48), 0);
  double fm = level(frame_of_tick(5), frame_of_tick(45));
  double drum = level(frame_of_tick(55), frame_of_tick(95));
  EXPECT_GT(fm, 500);
  EXPECT_GT(drum, 500) << "the drum the selector sent to ZINDO";
  EXPECT_GT(level(frame_of_tick(97 + 55), frame_of_tick(97 + 95)), 500) << "and again in the second pass";
  double end = level(double(samples.size() / 2) - 4800, double(samples.size() / 2));
  EXPECT_LT(end, fm / 100);
}

TEST_F(Export, AFlacFileHoldsAsManyFramesAsTheWav) {
  ASSERT_EQ(run({"--export", path("songs/Looping song.mdx"), "-o", path("song.flac"), "--fade", "0"}), 0);
  std::string flac = read("song.flac");
  ASSERT_GT(flac.size(), 26u);
  EXPECT_EQ(flac.substr(0, 4), "fLaC");
  auto byte = [&](size_t at) { return uint64_t(uint8_t(flac[at])); };
  // STREAMINFO's 36-bit count of samples a channel.
  uint64_t frames = (byte(21) & 0x0F) << 32 | byte(22) << 24 | byte(23) << 16 | byte(24) << 8 | byte(25);
  EXPECT_NEAR(double(frames), frame_of_tick(193), 1.0);
}

TEST_F(Export, TheProgressBarDrawsOnATerminalOnly) {
  ASSERT_EQ(run({"--export", path("songs/ENDS.MDX"), "-o", path("a.wav")}, Terminal{true, [] { return 80; }}), 0);
  EXPECT_NE(errors.str().find("Export test"), std::string::npos) << errors.str();
  EXPECT_NE(errors.str().find("100%"), std::string::npos) << errors.str();
  ASSERT_EQ(run({"--export", path("songs/ENDS.MDX"), "-o", path("b.wav")}, Terminal{false, [] { return 80; }}), 0);
  EXPECT_EQ(errors.str(), "");
}

struct FaderCase {
  double seconds;
  uint8_t timer_b;
  uint8_t speed;
};

class FaderSpeed : public testing::TestWithParam<FaderCase> {};

// The speed whose 63 steps of speed / 2 + 2 ticks come nearest, within speeds 0-254.
TEST_P(FaderSpeed, GivesTheNearestFadeLength) {
  const FaderCase& c = GetParam();
  EXPECT_EQ(fader_speed_for(machine::Nanoseconds(c.seconds * NS_PER_S), c.timer_b), c.speed);
}

INSTANTIATE_TEST_SUITE_P(Cases, FaderSpeed,
                         testing::Values(FaderCase{8, 200, 2 * (9 - 2)},   // 8 / (63 x 14.336 ms) = 8.86 ticks
                                         FaderCase{8, 217, 2 * (13 - 2)},  // 12.72
                                         FaderCase{1, 200, 0},             // 1.1: 2 at the least
                                         FaderCase{60, 255, 254},          // 3720: 129 at the most
                                         FaderCase{3, 0, 0}));             // Timer B 0: 65.5 ms a tick

struct UnusableCase {
  const char* name;
  const char* args;
  const char* said;
};

class UnusableExport : public Export, public testing::WithParamInterface<UnusableCase> {};

TEST_P(UnusableExport, IsOneLineAndNoFile) {
  EXPECT_EQ(hervo("", std::string("--export ") + GetParam().args), STATUS_UNUSABLE);
  std::string said = read("err.txt");
  EXPECT_NE(said.find(GetParam().said), std::string::npos) << said;
  EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
  EXPECT_FALSE(exists("a.wav"));
  EXPECT_EQ(read("out.txt"), "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnusableExport,
    testing::Values(
        UnusableCase{"missing_song", "songs/GONE.MDX -o a.wav", "the song songs/GONE.MDX: No such file or directory"},
        UnusableCase{"not_a_song", "songs/notes.txt -o a.wav", "songs/notes.txt: not a song"},
        UnusableCase{"not_an_mdx_song", "songs/junk.mdx -o a.wav",
                     "the song songs/junk.mdx: not an MDX song MXDRV can play"},
        UnusableCase{"unwritable_out", "songs/ENDS.MDX -o no/such/a.wav",
                     "cannot write no/such/a.wav: no such folder no/such"},
        UnusableCase{"unknown_extension", "songs/ENDS.MDX -o a.ogg", "-o: the name's extension chooses the file"},
        UnusableCase{"bad_loops", "songs/ENDS.MDX -o a.wav --loops 0",
                     "--loops: expected a whole number from 1 to 127"},
        UnusableCase{"bad_fade", "songs/ENDS.MDX -o a.wav --fade 90", "--fade: expected a whole number from 0 to 60"},
        UnusableCase{"no_mxdrv", "songs/ENDS.MDX -o a.wav --mxdrv none", "--export: MXDRV is needed"},
        UnusableCase{"song_too_large", "songs/ENDS.MDX -o a.wav --mxdrv-buffer 16",
                     "--export: the selector did not play the song"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace host
