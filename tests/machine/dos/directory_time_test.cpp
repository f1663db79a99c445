// A directory read takes the machine's time, as a disk's would, in steps: the sound is
// rendered for the audio device and the interrupts are served while DOS reads a big
// folder, whether it reads it anew or from what it kept, so that the music never stops
// while the host works through the folder. The time is counted by entries, never by
// the host's clock, so a run is the same however fast the host is.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <sstream>

#include "dos_fixture.h"
#include "host/run_sound.h"
#include "machine/core/pic.h"
#include "machine/sound/machine_audio.h"

namespace machine::dos::test {
namespace {

constexpr size_t ENTRIES = 20'000;

// A device that asks for an interrupt every millisecond, as the sound chip's timer
// does for its driver.
constexpr Nanoseconds TICK_NS = NS_PER_MS;

// What happened while one DOS call ran.
struct During {
  Nanoseconds took_ns = 0;
  int renders = 0;
  int ticks = 0;                     // interrupts served
  Nanoseconds longest_quiet_ns = 0;  // the longest stretch of the call without a render
};

class DirectoryTime : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new TempFolder;
    folder_->add_folder("SUB");
    for (size_t i = 0; i < ENTRIES; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "SUB/S%06zu.MDX", i);
      folder_->add_file(name);
    }
  }
  static void TearDownTestSuite() { delete folder_; }

  // Runs `call` as a program whose interrupt handler counts the ticks, with the sound
  // rendered as for the window's audio device.
  template <class Call>
  During measure(Machine& m, Call call) {
    During during;
    bool inside = false;
    Nanoseconds last_ns = 0;
    m.audio().attach(
        [&](std::span<const int16_t>) {
          if (!inside) return;
          Nanoseconds now = m.clock().now_ns();
          during.longest_quiet_ns = std::max(during.longest_quiet_ns, now - last_ns);
          last_ns = now;
          ++during.renders;
        },
        host::RunSound::DEVICE_PERIOD_NS);
    Clock::EventId next_tick = 0;
    std::function<void()> tick = [&] {
      m.pic().raise(IRQ_VSYNC);
      next_tick = m.clock().schedule_in(TICK_NS, tick);
    };
    next_tick = m.clock().schedule_in(TICK_NS, tick);
    run(m, [&] {
      m.cpu().set_vector(0x0A, runtime::install_handler([&](Regs&) {
        if (inside) ++during.ticks;
        runtime::out8(PORT_PIC_MASTER_COMMAND, PIC_EOI);
      }));
      Nanoseconds start = m.clock().now_ns();
      last_ns = start;
      inside = true;
      call();
      inside = false;
      during.took_ns = m.clock().now_ns() - start;
      during.longest_quiet_ns = std::max(during.longest_quiet_ns, m.clock().now_ns() - last_ns);
    });
    m.clock().cancel(next_tick);
    m.audio().detach();
    return during;
  }

  static TempFolder* folder_;
};

TempFolder* DirectoryTime::folder_ = nullptr;

// The longest a call may go without a render: the render's period, and one step of
// directory work that may straddle it.
constexpr Nanoseconds QUIET_MAX_NS = host::RunSound::DEVICE_PERIOD_NS + DIRECTORY_WORK_ENTRIES * DIRECTORY_ENTRY_NS;

void expect_music_goes_on(const During& during, size_t entries) {
  EXPECT_GE(during.took_ns, entries * DIRECTORY_ENTRY_NS);
  EXPECT_LE(during.longest_quiet_ns, QUIET_MAX_NS);
  EXPECT_GE(during.renders, int(entries * DIRECTORY_ENTRY_NS / host::RunSound::DEVICE_PERIOD_NS) - 1);
  // Served as they come, not once at the end of the read.
  EXPECT_GE(during.ticks, int(entries * DIRECTORY_ENTRY_NS / TICK_NS) - 1);
}

TEST_F(DirectoryTime, AFolderReadAnewAndAgainFromWhatDosKeptGoesOnWithTheSoundAndInterrupts) {
  Machine m(config_with({{'A', folder_->str()}}));
  std::ostringstream notes;
  m.set_notes(notes);
  size_t found = 0;
  auto search = [&] {
    found = 0;
    for (uint16_t error = rd::find_first("A:\\SUB\\*.*", 0); error == 0; error = rd::find_next()) ++found;
  };
  During first = measure(m, [&] {
    rd::set_dta(data_at(0x3000));
    search();
  });
  EXPECT_EQ(found, ENTRIES);
  expect_music_goes_on(first, ENTRIES);
  During again = measure(m, [&] {
    rd::set_dta(data_at(0x3000));
    search();
  });
  EXPECT_EQ(found, ENTRIES);
  expect_music_goes_on(again, ENTRIES);
}

TEST_F(DirectoryTime, OpeningAFileInABigFolderReadsItWithTheSoundGoingOn) {
  Machine m(config_with({{'A', folder_->str()}}));
  std::ostringstream notes;
  m.set_notes(notes);
  During open = measure(m, [&] {
    uint16_t handle = 0;
    ASSERT_EQ(rd::open("A:\\SUB\\S000001.MDX", 0, handle), 0);
    rd::close(handle);
  });
  expect_music_goes_on(open, ENTRIES);
}

}  // namespace
}  // namespace machine::dos::test
