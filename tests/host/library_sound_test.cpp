// Every song of the bundled library, played by the selector on the headless machine
// for a minute with its drum bank, as the WAV file has it: the song sounds, and its FM,
// SSG and PCM together never reach the 16-bit limits, where a clip or a wrap shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "host/headless.h"
#include "host/scripted_run.h"
#include "host_fixture.h"

namespace host {
namespace {

namespace fs = std::filesystem;

constexpr size_t WAV_HEADER_BYTES = 44;

fs::path library() { return fs::path(HERVO_SOURCE_DIR) / "demo"; }

std::vector<std::string> library_songs() {
  std::vector<std::string> songs;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(library())) {
    if (entry.path().extension() == ".MDX") songs.push_back(fs::relative(entry.path(), library()).string());
  }
  std::sort(songs.begin(), songs.end());
  return songs;
}

class LibrarySound : public ScratchFolder, public testing::WithParamInterface<std::string> {};

TEST_P(LibrarySound, AMinuteOfTheSongStaysInsideSixteenBits) {
  // The song alone in its folder, so the list's cursor starts on it, beside the
  // library's bank and device table.
  fs::copy_file(library() / GetParam(), path(fs::path(GetParam()).filename().string()));
  for (const char* name : {"DRUMS.PDX", "MDXS.MDV"}) fs::copy_file(library() / name, path(name));
  HostOptions options;
  options.headless = true;
  options.machine.drives['A'] = path("");
  options.keys = "wait:1500 RETURN wait:60000";
  options.wav_path = path("song.wav");
  std::ostringstream out, errors;
  EXPECT_EQ(run_headless(options, default_program(), out, errors), STATUS_STILL_RUNNING);
  EXPECT_EQ(errors.str(), "");

  std::string bytes = read("song.wav");
  ASSERT_GT(bytes.size(), WAV_HEADER_BYTES + 60 * 48'000 * 4);
  std::vector<int16_t> samples((bytes.size() - WAV_HEADER_BYTES) / 2);
  std::memcpy(samples.data(), bytes.data() + WAV_HEADER_BYTES, 2 * samples.size());
  size_t clipped = 0;
  int peak = 0;
  for (int16_t sample : samples) {
    clipped += sample == 32767 || sample == -32768 || sample == -32767;
    peak = std::max(peak, std::abs(int(sample)));
  }
  RecordProperty("peak", peak);
  EXPECT_GT(peak, 2000) << "the song did not sound";
  EXPECT_EQ(clipped, 0u) << "of " << samples.size() << " samples";
}

INSTANTIATE_TEST_SUITE_P(EverySong, LibrarySound, testing::ValuesIn(library_songs()),
                         [](const testing::TestParamInfo<std::string>& info) {
                           std::string name;
                           for (char c : info.param) name += std::isalnum(uint8_t(c)) ? c : '_';
                           return name;
                         });

}  // namespace
}  // namespace host
