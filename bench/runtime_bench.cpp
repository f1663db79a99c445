// The cost of crossing the wall: a software interrupt from a program to a routine of
// the machine and back, the way every BIOS, DOS and driver call goes.
#include <benchmark/benchmark.h>

#include "machine/machine.h"
#include "runtime/cpu.h"

namespace {

void BM_Int86RoundTrip(benchmark::State& state) {
  machine::Machine m({});
  m.run_program(
      [&] {
        runtime::FarPtr routine = runtime::install_handler([](runtime::Regs& regs) { regs.ax = uint16_t(regs.ax + 1); });
        runtime::poke16(0, 0xF0 * 4, routine.off);
        runtime::poke16(0, 0xF0 * 4 + 2, routine.seg);
        runtime::Regs regs;
        for (auto _ : state) {
          runtime::int86(0xF0, regs);
          benchmark::DoNotOptimize(regs.ax);
        }
        return 0;
      },
      "");
}
BENCHMARK(BM_Int86RoundTrip);

}  // namespace
