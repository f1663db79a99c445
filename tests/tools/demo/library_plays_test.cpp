// Every song of the bundled library on the machine's MXDRV: it takes the song, and
// plays it without a track stopping on something it cannot read: looping songs
// through twice, a song without a loop to its end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "demo/library.h"
#include "machine/machine.h"
#include "machine/mxdrv/mxdrv.h"
#include "runtime/cpu.h"
#include "support/run_on.h"

namespace demo {
namespace {

namespace fs = std::filesystem;
using machine::mxdrv::INT_MXDRV;
using runtime::Regs;

// Far longer than two passes of any song of the library take.
constexpr machine::Nanoseconds PLAY_LIMIT_NS = machine::Nanoseconds(20) * 60 * 1000 * 1000 * 1000;

Regs call(uint16_t ax, Regs regs = {}) {
  regs.ax = ax;
  runtime::int86(INT_MXDRV, regs);
  return regs;
}

bool load(const std::vector<uint8_t>& song) {
  Regs regs;
  regs.ds = runtime::program_segments().data;
  regs.cx = uint16_t(song.size());
  runtime::copy_in({regs.ds, 0}, song.data(), song.size());
  return !call(0x0200, regs).carry();
}

class LibraryPlays : public testing::TestWithParam<LibraryFile> {};

TEST_P(LibraryPlays, OnTheMachinesMxdrv) {
  const LibraryFile& song = GetParam();
  bool loops = std::ranges::any_of(song.tracks, [](const mml::CompiledTrack& t) { return t.length.loops; });
  machine::Machine m{machine::MachineConfig{}};
  test_support::run_on(m, [&] {
    ASSERT_TRUE(load(song.bytes)) << "MXDRV refused the song";
    call(0x0400);
    const machine::mxdrv::Sequencer& sequencer = m.mxdrv()->sequencer();
    machine::Nanoseconds until = m.clock().now_ns() + PLAY_LIMIT_NS;
    uint16_t passes = loops ? 2 : 1;
    // The tracks still reading, as last seen before the song ended.
    std::vector<bool> alive(song.tracks.size());
    while (sequencer.loop_count() < passes && !sequencer.ended() && m.clock().next_event_ns() <= until) {
      for (size_t part = 0; part < song.tracks.size(); ++part) alive[part] = sequencer.track(int(part)).alive;
      m.idle();
    }
    EXPECT_GE(sequencer.loop_count(), passes);
    EXPECT_EQ(sequencer.ended(), !loops);
    for (size_t part = 0; part < song.tracks.size(); ++part) {
      if (!song.tracks[part].length.used) continue;
      bool reading = loops ? sequencer.track(int(part)).alive : alive[part];
      EXPECT_TRUE(reading) << "track " << song.tracks[part].name << " stopped early";
    }
  });
}

std::vector<LibraryFile> library_songs() {
  std::vector<LibraryFile> songs;
  for (LibraryFile& file : build_library(fs::path(HERVO_SOURCE_DIR) / "tools/demo/songs")) {
    if (file.path.ends_with(".MDX")) songs.push_back(std::move(file));
  }
  return songs;
}

INSTANTIATE_TEST_SUITE_P(EverySong, LibraryPlays, testing::ValuesIn(library_songs()),
                         [](const testing::TestParamInfo<LibraryFile>& info) {
                           std::string name;
                           for (char c : info.param.path) name += std::isalnum(uint8_t(c)) ? c : '_';
                           return name;
                         });

}  // namespace
}  // namespace demo
