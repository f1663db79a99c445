// The library's drum bank as the selector reads it: converted by its own bank
// conversion into the machine's ZINDO, every drum of the kit comes back close to the
// sound that was synthesised (resampled to ZINDO's rate the same way).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "drivers/pcm.h"
#include "machine/machine.h"
#include "machine/zindo/zindo.h"
#include "mml/host_files.h"
#include "pdx/kit.h"
#include "runtime/dos.h"
#include "song/pdx_convert.h"
#include "support/run_on.h"

namespace demo {
namespace {

namespace fs = std::filesystem;

constexpr int BANK_RATE_HZ = 15625;
constexpr int ZINDO_RATE_HZ = 16540;
constexpr int FIRST_SLOT = 100;

// The wave at ZINDO's rate by linear interpolation, starting from silence.
double resampled(const std::vector<int16_t>& wave, size_t n) {
  double at = double(n + 1) * BANK_RATE_HZ / ZINDO_RATE_HZ - 1;
  if (at < 0) return (at + 1) * wave[0];
  size_t i = size_t(at);
  if (i + 1 >= wave.size()) return wave.back();
  return wave[i] + (at - double(i)) * (wave[i + 1] - wave[i]);
}

TEST(LibraryBank, ConvertedByTheSelectorSoundsLikeTheSynthesisedKit) {
  fs::path library = fs::path(HERVO_SOURCE_DIR) / "demo";
  fs::path kit_path = fs::path(HERVO_SOURCE_DIR) / "tools/demo/songs/drums.kit";
  pdx::Kit kit = pdx::parse_kit(*mml::read_host_file(kit_path.string()), kit_path.string());

  machine::MachineConfig config;
  config.drives['A'] = library.string();
  machine::Machine m(config);
  int result = -1;
  test_support::run_on(m, [&] {
    drivers::zindo_version = drivers::pcm_version();
    uint16_t handle = 0;
    ASSERT_EQ(runtime::dos::open("DRUMS.PDX", 0, handle), 0);
    result = song::convert_bank(handle, false);
    runtime::dos::close(handle);
  });
  ASSERT_EQ(result, song::CONVERT_DONE);

  for (size_t k = 0; k < kit.size(); ++k) {
    const machine::zindo::Sample& sample = *m.zindo()->samples().sample(FIRST_SLOT + int(k));
    if (!kit[k]) {
      EXPECT_TRUE(sample.data.empty()) << "entry " << k;
      continue;
    }
    ASSERT_TRUE(sample.registered) << "entry " << k;
    ASSERT_EQ(sample.bits, 16);
    std::vector<int16_t> wave = pdx::synthesize(kit[k]->kind, kit[k]->params);
    size_t outputs = sample.data.size() / 2;
    EXPECT_NEAR(double(outputs), double(wave.size()) * ZINDO_RATE_HZ / BANK_RATE_HZ, 4.0) << "entry " << k;
    double signal = 0, noise = 0;
    for (size_t n = 0; n < outputs; ++n) {
      double got = int16_t(sample.data[2 * n] | sample.data[2 * n + 1] << 8);
      double want = resampled(wave, n);
      signal += want * want;
      noise += (got - want) * (got - want);
    }
    EXPECT_GT(10 * std::log10(signal / std::max(noise, 1.0)), 10.0) << "entry " << k;
  }
}

}  // namespace
}  // namespace demo
