// What listing a big folder through DOS costs next to the host's own enumeration of
// the same folder: find first / find next over every entry against opendir/readdir
// (what `ls -f` does), for 5,000 and 20,000 entries, so that the two can be compared in
// one run and the growth read off.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include "filelist/scan.h"
#include "host/audio_ring.h"
#include "host/run_sound.h"
#include "host/wall_pacer.h"
#include "machine/machine.h"
#include "runtime/dos.h"
#include "support/temp_folder.h"

namespace {

// One folder per size, made once for the whole run: "SUB" in a drive's folder, with
// that many song files named as a library names them, long names among them so that
// the aliases have their work to do. It is left to settle: DOS reads a folder changed
// within the last seconds again at every look (kept_listings.h), as a folder just
// copied would be.
const hervo::test::TempFolder& folder_of(int64_t entries) {
  static std::map<int64_t, std::unique_ptr<hervo::test::TempFolder>> folders;
  std::unique_ptr<hervo::test::TempFolder>& folder = folders[entries];
  if (!folder) {
    folder = std::make_unique<hervo::test::TempFolder>();
    folder->add_folder("SUB");
    for (int64_t i = 0; i < entries; ++i) {
      char name[64];
      if (i % 4 == 0)
        std::snprintf(name, sizeof name, "SUB/a long song name %05lld.mdx", static_cast<long long>(i));
      else
        std::snprintf(name, sizeof name, "SUB/S%06lld.MDX", static_cast<long long>(i));
      folder->add_file(name);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(3500));
  }
  return *folder;
}

void BM_HostReaddir(benchmark::State& state) {
  std::string path = (folder_of(state.range(0)) / "SUB").string();
  for (auto _ : state) {
    DIR* dir = opendir(path.c_str());
    size_t count = 0;
    while (readdir(dir)) ++count;
    closedir(dir);
    benchmark::DoNotOptimize(count);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_HostReaddir)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

// The names and, for each, an fstatat on the folder's descriptor: what `ls -l` asks of
// the host, and what a folder read anew needs for its directory order.
void BM_HostReaddirStat(benchmark::State& state) {
  std::string path = (folder_of(state.range(0)) / "SUB").string();
  for (auto _ : state) {
    DIR* dir = opendir(path.c_str());
    size_t bytes = 0;
    while (const dirent* entry = readdir(dir)) {
      struct stat st {};
      fstatat(dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW);
      bytes += size_t(st.st_size);
    }
    closedir(dir);
    benchmark::DoNotOptimize(bytes);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_HostReaddirStat)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

// Every entry, files and folders, as a program walks a folder; `before` runs ahead of
// each walk, untimed.
void find_every_entry(benchmark::State& state, const std::function<void()>& before) {
  machine::MachineConfig config;
  config.drives['A'] = folder_of(state.range(0)).str();
  machine::Machine m{std::move(config)};
  std::ostringstream notes;  // the crowded folder's line, not wanted among the figures
  m.set_notes(notes);
  m.run_program(
      [&] {
        for (auto _ : state) {
          state.PauseTiming();
          before();
          state.ResumeTiming();
          size_t count = 0;
          for (uint16_t error = runtime::dos::find_first("A:\\SUB\\*.*", runtime::dos::ATTR_DIRECTORY); error == 0;
               error = runtime::dos::find_next())
            ++count;
          if (count != size_t(state.range(0)) + 2) state.SkipWithError("not every entry was found");
        }
        return 0;
      },
      "");
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The folder as DOS has seen it before: as the selector lists it a second time.
void BM_DosFindFirstNext(benchmark::State& state) {
  find_every_entry(state, [] {});
}
BENCHMARK(BM_DosFindFirstNext)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

// The folder changed before each walk (its time set back, a little further each
// time): DOS reads it anew, each entry's facts with it, as when it enters it first.
// The entries are looked at on threads of DOS's own: the real time is the figure, and
// the CPU time is that of every thread.
void BM_DosFindFirstNextChangedFolder(benchmark::State& state) {
  std::filesystem::path sub = folder_of(state.range(0)) / "SUB";
  int64_t seconds = hervo::test::TempFolder::FIRST_MTIME_S;
  find_every_entry(state, [&] {
    timespec times[2] = {{seconds, 0}, {seconds, 0}};
    --seconds;
    utimensat(AT_FDCWD, sub.c_str(), times, 0);
  });
}
BENCHMARK(BM_DosFindFirstNextChangedFolder)
    ->Arg(5000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

// The selector entering a folder of 20,000 songs with the sound going to an audio
// device, as in the window: the machine held to the wall clock by the window's pacer,
// a picture asked for every 1/60 s, the sound through the window's ring to a device
// that takes 10 ms of it every 10 ms from its own thread. Counted: the times the
// device found the ring dry once it had started, and the longest wall time between two
// pictures. Arg 1: the folder changed before each entry, so that DOS reads it anew;
// 0: as DOS kept it.
void BM_EnterBigFolderWithTheSoundPlaying(benchmark::State& state) {
  constexpr machine::Nanoseconds REFRESH_NS = machine::NS_PER_S / 60;
  constexpr machine::Nanoseconds SETTLE_NS = 300 * machine::NS_PER_MS;
  constexpr size_t DEVICE_FRAMES = 480;
  const hervo::test::TempFolder& folder = folder_of(20000);
  std::filesystem::path sub = folder / "SUB";
  int64_t seconds = hervo::test::TempFolder::FIRST_MTIME_S;
  int underruns = 0;
  double longest_frame_ms = 0;
  for (auto _ : state) {
    if (state.range(0)) {
      timespec times[2] = {{seconds, 0}, {seconds, 0}};
      --seconds;
      utimensat(AT_FDCWD, sub.c_str(), times, 0);
    }
    machine::MachineConfig config;
    config.drives['A'] = folder.str();
    config.start = "A:\\SUB";
    machine::Machine m{std::move(config)};
    std::ostringstream notes;
    m.set_notes(notes);
    host::AudioRing ring;
    host::RunSound sound(m, "", &ring);
    host::WallPacer pacer(m.clock().now_ns(), std::chrono::steady_clock::now(), std::chrono::steady_clock::now, [](std::chrono::nanoseconds time) {
      std::this_thread::sleep_for(time);
      return false;
    });
    m.set_pacer([&](machine::Nanoseconds virtual_ns) { pacer.wait_for(virtual_ns); });
    auto last_frame = std::chrono::steady_clock::now();
    std::function<void()> refresh = [&] {
      pacer.wait_for(m.clock().now_ns());
      auto now = std::chrono::steady_clock::now();
      double gap = std::chrono::duration<double, std::milli>(now - last_frame).count();
      longest_frame_ms = std::max(longest_frame_ms, gap);
      last_frame = now;
      m.clock().schedule_in(REFRESH_NS, refresh);
    };
    m.clock().schedule_in(REFRESH_NS, refresh);
    std::atomic<bool> playing{true};
    std::thread device([&] {
      std::vector<int16_t> pulled(2 * DEVICE_FRAMES);
      bool started = false;
      auto next = std::chrono::steady_clock::now();
      while (playing) {
        next += std::chrono::milliseconds(10);
        std::this_thread::sleep_until(next);
        size_t fill = ring.fill_frames();
        if (!started && fill >= host::AudioRing::TARGET_FRAMES) started = true;
        if (started && fill < DEVICE_FRAMES) {
          ++underruns;
          started = false;
        }
        ring.pull(pulled);
      }
    });
    m.run_program(
        [&] {
          // The song's sound under way first, then the folder entered, then a while after.
          while (m.clock().now_ns() < SETTLE_NS) m.idle();
          benchmark::DoNotOptimize(filelist::scan_directory());
          machine::Nanoseconds entered_ns = m.clock().now_ns();
          while (m.clock().now_ns() < entered_ns + SETTLE_NS) m.idle();
          return 0;
        },
        "");
    playing = false;
    device.join();
    m.set_pacer({});
    sound.finish();
  }
  state.counters["underruns"] = underruns;
  state.counters["longest_frame_ms"] = longest_frame_ms;
}
BENCHMARK(BM_EnterBigFolderWithTheSoundPlaying)->Arg(0)->Arg(1)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
