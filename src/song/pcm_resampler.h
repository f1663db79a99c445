#pragma once
// Linear interpolation from 15,625 to 16,540 samples/s, into 16-bit PCM (little-endian)
// or its high bytes. Sample k stands at k + 1 in the source, silence at 0; output n
// stands at (n + 1) × 15,625 / 16,540 and lies between the two samples around it.
// Each sample gets the output that first reaches it or passes it; one in about
// seventeen gets a second one before the next sample is reached.

#include <array>
#include <cstddef>
#include <cstdint>

namespace song {

constexpr int32_t SOURCE_RATE_HZ = 15625;
constexpr int32_t TARGET_RATE_HZ = 16540;

// The value at `phase` (in 1/16,540) of the way from `from` to `to`, truncated toward
// `from` as the integer division truncates toward zero.
int32_t interpolate(int32_t from, int32_t to, int32_t phase);

class PcmResampler {
 public:
  // The most samples one run takes, and the bytes a run may write past its outputs.
  static constexpr size_t MAX_RUN_SAMPLES = 2048;
  static constexpr size_t OVERRUN_BYTES = 64;

  // Writes the outputs up to the one that first reaches the last of the `count`
  // samples at `samples` + 2; `samples` and `samples` + 1 hold the two before them
  // (silence before the first), and one more sample after them is read, whatever it
  // holds. Returns the end of the outputs.
  uint8_t* run(const int16_t* samples, size_t count, bool eight_bit, uint8_t* out);

  // Counts the next sample as reached with no output of its own: the first, which the
  // first output heads for from silence.
  void pass_sample();

  // The one output of a sample that is a single code: the first, on its way from
  // silence to it.
  static uint8_t* lone_sample(int32_t sample, bool eight_bit, uint8_t* out);

 private:
  void first_outputs(const int16_t* samples, size_t count);
  template <typename Sample>
  uint8_t* run_in(const int16_t* samples, size_t count, uint8_t* out);
  template <typename Sample>
  static uint8_t* put(int32_t value, uint8_t* out);

  // The next sample's place in the period of 3,125 samples after which the phases
  // repeat (15,625 and 16,540 share the factor 5).
  size_t position_ = 0;
  // The first output that reaches each sample of a run, before the second ones go in;
  // for 8-bit outputs, their high bytes.
  std::array<uint16_t, MAX_RUN_SAMPLES + OVERRUN_BYTES> firsts_{};
  std::array<uint8_t, MAX_RUN_SAMPLES + OVERRUN_BYTES> high_bytes_{};
};

}  // namespace song
