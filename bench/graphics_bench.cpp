// What drawing costs through the runtime on the machine: one GRCG read-modify-write
// store, a whole-plane clear in tile-write mode by bytes and by words, and a meter's
// step: tiles of its own, four rows as blocks of words, the tiles back from the BIOS
// copies.
#include <benchmark/benchmark.h>

#include "machine/core/bios_area.h"
#include "machine/machine.h"
#include "runtime/cpu.h"

namespace {

constexpr uint16_t VRAM = 0xA800;
constexpr uint16_t VISIBLE_BYTES = 32000;  // 80 bytes x 400 rows

void run(benchmark::State& state, uint8_t grcg_mode, const std::function<void()>& body) {
  machine::Machine m({});
  m.run_program([&] {
    runtime::out8(0x6A, 0x01);
    runtime::out8(0x7C, grcg_mode);
    for (uint8_t tile : {0xFF, 0x00, 0xFF, 0x00}) runtime::out8(0x7E, tile);
    for (auto _ : state) body();
    return 0;
  }, "");
}

void BM_GrcgRmwStore(benchmark::State& state) {
  uint16_t offset = 0;
  run(state, 0xC0, [&] {
    runtime::poke8(VRAM, offset, 0x5A);
    offset = uint16_t((offset + 1) % VISIBLE_BYTES);
  });
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GrcgRmwStore);

void BM_GrcgRmwWordStore(benchmark::State& state) {
  uint16_t offset = 0;
  run(state, 0xC0, [&] {
    runtime::poke16(VRAM, offset, 0x5AA5);
    offset = uint16_t((offset + 2) % VISIBLE_BYTES);
  });
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GrcgRmwWordStore);

void BM_ClearPlaneBytes(benchmark::State& state) {
  run(state, 0x80, [] {
    for (uint16_t offset = 0; offset < VISIBLE_BYTES; ++offset) runtime::poke8(VRAM, offset, 0);
  });
  state.SetBytesProcessed(int64_t(state.iterations()) * VISIBLE_BYTES);
}
BENCHMARK(BM_ClearPlaneBytes)->Unit(benchmark::kMicrosecond);

void BM_ClearPlaneWords(benchmark::State& state) {
  run(state, 0x80, [] {
    for (uint16_t offset = 0; offset < VISIBLE_BYTES; offset += 2) runtime::poke16(VRAM, offset, 0);
  });
  state.SetBytesProcessed(int64_t(state.iterations()) * VISIBLE_BYTES);
}
BENCHMARK(BM_ClearPlaneWords)->Unit(benchmark::kMicrosecond);

void BM_MeterStepRowsAsWords(benchmark::State& state) {
  const uint8_t row[16] = {0x00, 0x01, 0x03, 0x07, 0x0F, 0x1F, 0x3F, 0x7F, 0xFF, 0xFE, 0xFC, 0xF8, 0xF0, 0xE0, 0xC0, 0x80};
  uint16_t offset = 0;
  run(state, 0xC0, [&] {
    for (uint8_t tile : {0xFF, 0x00, 0x00, 0x00}) runtime::out8(0x7E, tile);
    for (int r = 0; r < 4; ++r) runtime::copy_in_words({VRAM, uint16_t(offset + 80 * r)}, row, sizeof row);
    for (uint16_t plane = 0; plane < 4; ++plane) runtime::out8(0x7E, runtime::peek8(0, uint16_t(machine::BIOS_GRCG_TILE_COPY + plane)));
    offset = uint16_t((offset + 31 * 80) % (VISIBLE_BYTES - 4 * 80));
  });
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MeterStepRowsAsWords);

}  // namespace
