// MXDRV's sequencer on the machine, in ticks per second: a 16-track song with every
// part busy (short notes, volume and pan changes, a repeat), and a program's tick hook
// installed that reads each part record, as the meters do, and chains on.
#include <benchmark/benchmark.h>

#include "machine/machine.h"
#include "machine/mxdrv/mxdrv.h"
#include "runtime/cpu.h"
#include "support/mdx_builder.h"

namespace {

std::vector<uint8_t> busy_song() {
  test_support::MdxBuilder song;
  song.track_count(16).voice(1).voice(2, 4);
  for (int t = 0; t < 16; ++t) {
    test_support::MdxTrack& track = song.track(t);
    track.voice(uint8_t(1 + t % 2)).loop_point().repeat_start(4);
    track.volume(uint8_t(8 + t % 8)).note(uint8_t(0x20 + t), 1).pan(1).note(uint8_t(0x24 + t), 2);
    track.at_volume(uint8_t(t)).pan(3).note(uint8_t(0x28 + t), 3).rest(1).repeat_end().loop();
  }
  return song.build();
}

void BM_MxdrvTicks16Tracks(benchmark::State& state) {
  machine::Machine m{machine::MachineConfig{}};
  std::vector<uint8_t> song = busy_song();
  m.run_program(
      [&] {
        runtime::Regs regs;
        regs.ds = runtime::program_segments().data;
        regs.cx = uint16_t(song.size());
        runtime::copy_in({regs.ds, 0}, song.data(), song.size());
        regs.ax = 0x0200;
        runtime::int86(machine::mxdrv::INT_MXDRV, regs);
        bool loaded = !regs.carry();
        uint64_t ticks = 0;
        regs.ax = 0x0E00;
        runtime::int86(machine::mxdrv::INT_MXDRV, regs);
        runtime::FarPtr previous{regs.ds, regs.bx};
        uint32_t levels = 0;
        runtime::FarPtr hook = runtime::install_handler([&](runtime::Regs& r) {
          ++ticks;
          for (uint16_t part = 0; part < 16; ++part) levels += runtime::peek8(r.ss, uint16_t(r.bp + part * r.dx + 7));
          runtime::far_call(previous, r);
        });
        regs.ds = hook.seg;
        regs.bx = hook.off;
        regs.ax = 0x0E01;
        runtime::int86(machine::mxdrv::INT_MXDRV, regs);
        regs.ax = 0x0400;
        runtime::int86(machine::mxdrv::INT_MXDRV, regs);
        if (!loaded) state.SkipWithError("the song was refused");
        // One iteration per tick (the vertical sync's events fall in between).
        for (auto _ : state) {
          uint64_t before = ticks;
          while (ticks == before) m.idle();
        }
        benchmark::DoNotOptimize(levels);
        return 0;
      },
      "");
  state.counters["ticks_per_second"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MxdrvTicks16Tracks);

}  // namespace
