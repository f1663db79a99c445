// What converting a sample bank costs: a bank of 1 MB of ADPCM data (16 samples of
// 64 KiB) decoded, resampled and sent to ZINDO, as 16-bit and as 8-bit samples. The
// rate counts the bank's ADPCM bytes.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "drivers/pcm.h"
#include "machine/machine.h"
#include "runtime/dos.h"
#include "screens/settings.h"
#include "song/pdx_convert.h"
#include "support/pdx_builder.h"
#include "support/temp_folder.h"

namespace {

constexpr int SAMPLES = 16;
constexpr size_t SAMPLE_BYTES = 64 * 1024;

// Random codes: they hold the step index near the top of the table and run the
// predictor into its limits on about two codes in five, the decoder's hardest case.
std::string wandering_sample(unsigned seed) {
  std::string bytes(SAMPLE_BYTES, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) {
    seed = seed * 1103515245u + 12345u;
    bytes[i] = char(seed >> 16);
  }
  return bytes;
}

void convert(benchmark::State& state, bool eight_bit) {
  hervo::test::TempFolder folder;
  std::vector<std::string> samples;
  for (int k = 0; k < SAMPLES; ++k) samples.push_back(wandering_sample(unsigned(k)));
  folder.add_file("BANK.PDX", test_support::make_pdx(samples));
  machine::MachineConfig config;
  config.drives['A'] = folder.str();
  config.zindo_capacity_bytes = 16 * 1024 * 1024;
  machine::Machine m(config);
  int result = -1;
  m.run_program(
      [&] {
        drivers::zindo_version = drivers::pcm_version();
        screens::pcm16_count = 0;
        uint16_t handle = 0;
        runtime::dos::open("BANK.PDX", 0, handle);
        for (auto _ : state) {
          drivers::pcm_clear();
          result = song::convert_bank(handle, eight_bit);
        }
        runtime::dos::close(handle);
        return 0;
      },
      "");
  if (result != song::CONVERT_DONE) state.SkipWithError("the bank was not converted");
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(SAMPLES * SAMPLE_BYTES));
}

void BM_ConvertBank16Bit(benchmark::State& state) { convert(state, false); }
void BM_ConvertBank8Bit(benchmark::State& state) { convert(state, true); }

BENCHMARK(BM_ConvertBank16Bit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertBank8Bit)->Unit(benchmark::kMillisecond);

}  // namespace
