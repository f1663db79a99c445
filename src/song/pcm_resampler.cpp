#include "song/pcm_resampler.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace song {
namespace {

static_assert(std::endian::native == std::endian::little, "16-bit outputs are stored as host words");

// 1/16,540 rounded up to the next double. A product difference × phase (below 2^31
// in size, so exact as a double) times it gives the true quotient or a value just
// beyond it, off by less than 2^-35: a whole quotient stays whole, and any other lies
// at least 1/16,540 from a whole number. Dropping the fraction thus gives the quotient
// truncated toward zero, as the integer division does, for either sign, in fewer steps.
constexpr double PER_TARGET_RATE_UP = std::bit_cast<double>(std::bit_cast<uint64_t>(1.0 / TARGET_RATE_HZ) + 1);

// In 32 bits all through: two samples may lie up to 65,520 apart, a difference that
// 16 bits would wrap into wrong values between them. The product is exact as a double.
inline int32_t interpolated(int32_t from, int32_t to, double phase) {
  return int32_t(double(to - from) * phase * PER_TARGET_RATE_UP) + from;
}

constexpr size_t PERIOD_SAMPLES = size_t(SOURCE_RATE_HZ / 5);

// Where the first output that reaches sample k stands past the sample before it, in
// 1/16,540: the first multiple of 15,625 at or past 16,540 k, less 16,540 k.
constexpr int32_t first_phase(size_t k) {
  auto place = int64_t(k) * TARGET_RATE_HZ;
  int64_t output = (place + SOURCE_RATE_HZ - 1) / SOURCE_RATE_HZ;
  return int32_t(output * SOURCE_RATE_HZ - place);
}

// The first phases of every other sample from each place on: row r holds those of the
// places r, r + 2, r + 4, ..., so that the even and the odd outputs of a run each read
// theirs in a row, whatever place the run starts at.
constexpr auto ALTERNATE_PHASES = [] {
  std::array<std::array<double, (PERIOD_SAMPLES + PcmResampler::MAX_RUN_SAMPLES) / 2 + 1>, 2> rows{};
  for (size_t r = 0; r < rows.size(); ++r) {
    for (size_t m = 0; m < rows[r].size(); ++m) rows[r][m] = first_phase((2 * m + r) % PERIOD_SAMPLES);
  }
  return rows;
}();

// A sample whose first output stands this close to the sample before gets a second
// output, 15,625 further on, before the output that reaches the next sample.
constexpr bool has_second(size_t k) { return first_phase(k) < TARGET_RATE_HZ - SOURCE_RATE_HZ; }

constexpr size_t SECONDS_IN_PERIOD = [] {
  size_t count = 0;
  for (size_t k = 0; k < PERIOD_SAMPLES; ++k) count += has_second(k);
  return count;
}();
static_assert(SECONDS_IN_PERIOD == size_t(TARGET_RATE_HZ / 5) - PERIOD_SAMPLES);

struct SecondOutput {
  uint16_t place;  // of its sample
  uint16_t phase;
};

// The samples with a second output through two periods, so that a run starting
// anywhere in the first finds all of its own in order; then one past them all.
constexpr auto SECONDS = [] {
  std::array<SecondOutput, 2 * SECONDS_IN_PERIOD + 1> seconds{};
  size_t at = 0;
  for (size_t k = 0; k < 2 * PERIOD_SAMPLES; ++k) {
    if (has_second(k % PERIOD_SAMPLES)) seconds[at++] = {uint16_t(k), uint16_t(first_phase(k) + SOURCE_RATE_HZ)};
  }
  seconds[at] = {uint16_t(2 * PERIOD_SAMPLES + PcmResampler::MAX_RUN_SAMPLES), 0};
  return seconds;
}();

// For each place in the period, the first entry of SECONDS at or after it.
constexpr auto FIRST_SECOND_FROM = [] {
  std::array<uint8_t, PERIOD_SAMPLES> from{};
  size_t at = 0;
  for (size_t k = 0; k < PERIOD_SAMPLES; ++k) {
    while (SECONDS[at].place < k) ++at;
    from[k] = uint8_t(at);
  }
  return from;
}();

// The second outputs go in among the first ones by copies of a fixed length, longer
// than any stretch between two of them; what a copy writes beyond its stretch the
// next output overwrites.
constexpr size_t COPY_OUTPUTS = 24;
constexpr size_t LONGEST_STRETCH = [] {
  size_t longest = SECONDS[0].place + 1u;
  for (size_t at = 1; at < 2 * SECONDS_IN_PERIOD; ++at) {
    longest = std::max<size_t>(longest, SECONDS[at].place - SECONDS[at - 1].place);
  }
  return longest;
}();
static_assert(LONGEST_STRETCH <= COPY_OUTPUTS);
static_assert(COPY_OUTPUTS * 2 <= PcmResampler::OVERRUN_BYTES);

template <typename Sample>
Sample output_of(int32_t value) {
  if constexpr (sizeof(Sample) == 1) {
    return Sample(uint16_t(value) >> 8);
  } else {
    return Sample(value);
  }
}

// Two samples in a row as one word, the earlier in the low half.
inline uint32_t pair_at(const int16_t* samples) {
  uint32_t pair;
  std::memcpy(&pair, samples, sizeof pair);
  return pair;
}
inline int32_t earlier(uint32_t pair) { return int32_t(pair << 16) >> 16; }
inline int32_t later(uint32_t pair) { return int32_t(pair) >> 16; }

}  // namespace

int32_t interpolate(int32_t from, int32_t to, int32_t phase) { return interpolated(from, to, double(phase)); }

void PcmResampler::pass_sample() { position_ = (position_ + 1) % PERIOD_SAMPLES; }

template <typename Sample>
uint8_t* PcmResampler::put(int32_t value, uint8_t* out) {
  Sample sample = output_of<Sample>(value);
  std::memcpy(out, &sample, sizeof(Sample));
  return out + sizeof(Sample);
}

uint8_t* PcmResampler::lone_sample(int32_t sample, bool eight_bit, uint8_t* out) {
  int32_t value = interpolated(0, sample, SOURCE_RATE_HZ);
  return eight_bit ? put<uint8_t>(value, out) : put<uint16_t>(value, out);
}

uint8_t* PcmResampler::run(const int16_t* samples, size_t count, bool eight_bit, uint8_t* out) {
  return eight_bit ? run_in<uint8_t>(samples, count, out) : run_in<uint16_t>(samples, count, out);
}

// Every sample's first output as 16 bits, two a round: the even and the odd outputs
// each from their own pair of samples, read as a word and split by shifts, so that the
// compiler vectorises the loop with no shuffles. A round may compute one output past
// the run, from the sample after it.
void PcmResampler::first_outputs(const int16_t* samples, size_t count) {
  const double* even_phases = ALTERNATE_PHASES[position_ % 2].data() + position_ / 2;
  const double* odd_phases = ALTERNATE_PHASES[(position_ + 1) % 2].data() + (position_ + 1) / 2;
  for (size_t m = 0; m < (count + 1) / 2; ++m) {
    uint32_t even = pair_at(samples + 2 * m + 1);
    uint32_t odd = pair_at(samples + 2 * m + 2);
    auto even_output = uint32_t(interpolated(earlier(even), later(even), even_phases[m]));
    auto odd_output = uint32_t(interpolated(earlier(odd), later(odd), odd_phases[m]));
    uint32_t outputs = (even_output & 0xFFFF) | odd_output << 16;
    std::memcpy(firsts_.data() + 2 * m, &outputs, sizeof outputs);
  }
}

// Then the second ones in among them. The second output of the sample before the run
// comes first: it goes out only once a later sample is reached.
template <typename Sample>
uint8_t* PcmResampler::run_in(const int16_t* samples, size_t count, uint8_t* out) {
  first_outputs(samples, count);
  const Sample* firsts = reinterpret_cast<const Sample*>(firsts_.data());
  if constexpr (sizeof(Sample) == 1) {
    for (size_t i = 0; i < count; ++i) high_bytes_[i] = uint8_t(firsts_[i] >> 8);
    firsts = high_bytes_.data();
  }
  size_t before = (position_ + PERIOD_SAMPLES - 1) % PERIOD_SAMPLES;
  size_t copied = 0;
  for (const SecondOutput* second = SECONDS.data() + FIRST_SECOND_FROM[before];; ++second) {
    size_t at = second->place - before;  // the sample of the run the second output comes before
    std::memcpy(out, firsts + copied, COPY_OUTPUTS * sizeof(Sample));
    if (at >= count) {
      out += (count - copied) * sizeof(Sample);
      break;
    }
    out += (at - copied) * sizeof(Sample);
    copied = at;
    out = put<Sample>(interpolated(samples[at], samples[at + 1], second->phase), out);
  }
  position_ = (position_ + count) % PERIOD_SAMPLES;
  return out;
}

}  // namespace song
