// What the now-playing panel and the meters cost on the machine: a whole main screen,
// and one meter hook call with every part changing or with nothing to draw.
#include <benchmark/benchmark.h>

#include <functional>

#include "display/graphics.h"
#include "machine/machine.h"
#include "runtime/cpu.h"
#include "screens/meters.h"
#include "screens/now_playing.h"

namespace {

constexpr uint16_t RECORDS_AT = 0xC000;
constexpr uint16_t RECORD_BYTES = 0x20;

// Runs `body` once per iteration inside a DOS program, after a main screen and `setup`.
void run(benchmark::State& state, const std::function<void()>& body, const std::function<void()>& setup = [] {}) {
  machine::Machine m{machine::MachineConfig{}};
  m.run_program(
      [&] {
        screens::draw_main_screen();
        screens::prev_hook = {};
        setup();
        for (auto _ : state) body();
        return 0;
      },
      "");
  state.SetItemsProcessed(state.iterations());
}

void set_record(int part, uint8_t flags, uint8_t state, uint8_t pan, uint8_t volume, uint8_t play, uint8_t note) {
  const runtime::FarPtr at{runtime::program_segments().data, uint16_t(RECORDS_AT + part * RECORD_BYTES)};
  runtime::poke8(at + 0x00, flags);
  runtime::poke8(at + 0x01, state);
  runtime::poke8(at + 0x05, pan);
  runtime::poke8(at + 0x07, volume);
  runtime::poke8(at + 0x0E, play);
  runtime::poke8(at + 0x15, note);
}

void hook_call() {
  runtime::Regs regs;
  regs.ss = runtime::program_segments().data;
  regs.bp = RECORDS_AT;
  regs.dx = RECORD_BYTES;
  screens::meter_hook(regs);
}

void BM_DrawMainScreen(benchmark::State& state) {
  run(state, [] { screens::draw_main_screen(); });
}
BENCHMARK(BM_DrawMainScreen)->Unit(benchmark::kMicrosecond);

// Every part restarts its bar, moves its key mark and swaps its pan on every tick.
void BM_MeterHookAllPartsChanging(benchmark::State& state) {
  bool odd = false;
  run(state, [&] {
    odd = !odd;
    for (int part = 0; part < screens::METER_PARTS; ++part)
      set_record(part, 0x10, 0x01, odd ? 0x40 : 0x80, 0, 0x03, odd ? 30 : 31);
    hook_call();
  });
}
BENCHMARK(BM_MeterHookAllPartsChanging);

// Every part playing a held note at a steady level and pan: nothing to draw but the
// erase of the bars and the lamps' pulse steps.
void BM_MeterHookNothingChanging(benchmark::State& state) {
  run(state, hook_call, [] {
    for (int part = 0; part < screens::METER_PARTS; ++part) set_record(part, 0x10, 0x01, 0xC0, 20, 0x02, 40);
    hook_call();
    for (int part = 0; part < screens::METER_PARTS; ++part) set_record(part, 0x00, 0x01, 0xC0, 20, 0x02, 40);
  });
}
BENCHMARK(BM_MeterHookNothingChanging);

}  // namespace
