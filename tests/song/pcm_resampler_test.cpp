// The resampler from 15,625 to 16,540 samples/s against the plain formula: output n
// stands at (n + 1) × 15,625 in 1/16,540 of a sample, between the sample there and
// the one before (silence before the first), truncated as the integer division is.
#include "song/pcm_resampler.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <ostream>
#include <utility>
#include <random>
#include <vector>

namespace song {
namespace {

int32_t divided(int32_t from, int32_t to, int32_t phase) {
  return from + int32_t(int64_t(to - from) * phase / TARGET_RATE_HZ);
}

TEST(Interpolation, TruncatesAsTheIntegerDivisionDoes) {
  // For every phase: the widest differences, the smallest, and those around each
  // whole quotient of the smallest sizes, where a quotient a little short of whole
  // would truncate one too far.
  for (int32_t phase = 0; phase < TARGET_RATE_HZ; ++phase) {
    int32_t whole = TARGET_RATE_HZ / std::gcd(phase, TARGET_RATE_HZ);
    std::vector<int32_t> differences = {65520, 65519, 16, 1, 0};
    for (int32_t k = 1; k <= 3 && k * whole <= 65520; ++k) {
      differences.insert(differences.end(), {k * whole - 1, k * whole, k * whole + 1});
    }
    for (int32_t difference : differences) {
      // Up from the bottom, and down from the top.
      for (auto [from, to] : {std::pair{-32768, difference - 32768}, std::pair{32752, 32752 - difference}}) {
        ASSERT_EQ(interpolate(from, to, phase), divided(from, to, phase))
            << "from " << from << " to " << to << " phase " << phase;
      }
    }
  }
}

// The plain formula's outputs for the samples, up to the first that reaches the last.
std::vector<uint8_t> plain_outputs(const std::vector<int16_t>& samples, bool eight_bit) {
  std::vector<uint8_t> out;
  for (int64_t n = 0;; ++n) {
    int64_t place = (n + 1) * SOURCE_RATE_HZ;
    auto k = size_t(place / TARGET_RATE_HZ);
    if (k >= samples.size()) break;
    bool first_to_reach = (place - SOURCE_RATE_HZ) / TARGET_RATE_HZ < int64_t(k);
    if (k == samples.size() - 1 && !first_to_reach) break;
    int32_t from = k == 0 ? 0 : samples[k - 1];
    auto value = uint16_t(divided(from, samples[k], int32_t(place % TARGET_RATE_HZ)));
    if (eight_bit) {
      out.push_back(uint8_t(value >> 8));
    } else {
      out.insert(out.end(), {uint8_t(value), uint8_t(value >> 8)});
    }
    if (k == samples.size() - 1) break;
  }
  return out;
}

// The samples in runs of the given lengths, as the bank conversion feeds them: the
// first run starts at the first sample's successor, with silence before the first;
// each later one after the last two of the run before.
std::vector<uint8_t> resampled(const std::vector<int16_t>& samples, const std::vector<size_t>& runs,
                               bool eight_bit) {
  PcmResampler resampler;
  std::vector<int16_t> block(2 + PcmResampler::MAX_RUN_SAMPLES + 1);
  std::vector<uint8_t> out(2 * 2 * samples.size() + PcmResampler::OVERRUN_BYTES);
  uint8_t* end = out.data();
  size_t at = 0;
  for (size_t run : runs) {
    std::copy_n(samples.begin() + ptrdiff_t(at), run, block.begin() + 2);
    if (at == 0) {
      block[1] = 0;
      resampler.pass_sample();
      end = resampler.run(block.data() + 1, run - 1, eight_bit, end);
    } else {
      end = resampler.run(block.data(), run, eight_bit, end);
    }
    block[0] = block[run];
    block[1] = block[run + 1];
    at += run;
  }
  out.resize(size_t(end - out.data()));
  return out;
}

// Random samples, with stretches held at the limits and a full swing between them.
std::vector<int16_t> wandering_samples(size_t count, uint32_t seed) {
  std::mt19937 draw(seed);
  std::vector<int16_t> samples(count);
  for (size_t i = 0; i < count; ++i) {
    switch (draw() % 4) {
      case 0: samples[i] = -32768; break;
      case 1: samples[i] = 32752; break;
      default: samples[i] = int16_t(16 * int32_t(draw() % 4096) - 32768); break;
    }
  }
  return samples;
}

struct RunCase {
  const char* name;
  std::vector<size_t> runs;
};

void PrintTo(const RunCase& c, std::ostream* out) { *out << c.name; }

class Runs : public testing::TestWithParam<RunCase> {};

TEST_P(Runs, GiveThePlainFormulasOutputs) {
  const std::vector<size_t>& runs = GetParam().runs;
  std::vector<int16_t> samples = wandering_samples(std::accumulate(runs.begin(), runs.end(), size_t{0}), 7);
  for (bool eight_bit : {false, true}) {
    EXPECT_EQ(resampled(samples, runs, eight_bit), plain_outputs(samples, eight_bit)) << "eight-bit " << eight_bit;
  }
}

// Whole blocks run through three periods of 3,125 samples; the odd lengths put the
// block boundaries at every place in the period, and on the samples that take a
// second output and their neighbours (the first at 0, then every 17 or 18).
INSTANTIATE_TEST_SUITE_P(
    Lengths, Runs,
    testing::Values(RunCase{"WholeBlocks", {2048, 2048, 2048, 2048, 2048}},
                    RunCase{"OneSampleThenOne", {2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
                    RunCase{"AroundASecondOutput", {17, 1, 16, 2, 15, 3, 14, 18, 17, 35, 34, 36}},
                    RunCase{"AcrossThePeriod", {2047, 1077, 1, 2048, 2048, 1999, 33}},
                    RunCase{"OddLengths", {3, 5, 7, 2047, 1001, 999, 2045, 1543, 77}}),
    [](const testing::TestParamInfo<RunCase>& info) { return std::string(info.param.name); });

TEST(Runs, ALoneSampleGetsTheOutputOnTheWayToIt) {
  auto value = uint16_t(divided(0, -32752, SOURCE_RATE_HZ));
  uint8_t out[2] = {};
  EXPECT_EQ(PcmResampler::lone_sample(-32752, false, out), out + 2);
  EXPECT_EQ(out[0] | out[1] << 8, value);
  EXPECT_EQ(PcmResampler::lone_sample(-32752, true, out), out + 1);
  EXPECT_EQ(out[0], value >> 8);
}

}  // namespace
}  // namespace song
