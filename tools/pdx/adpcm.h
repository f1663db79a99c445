#pragma once
// 4-bit OKI ADPCM as the selector's bank conversion decodes it, in the X68000 ADPCM
// chip's way: a 12-bit saturating predictor (-2048..+2047, a sample is predictor x 16),
// the 49 step sizes and the step-index changes of the standard. Codes go into bytes
// in the order the chip takes them: the low half of each byte first, then the high.

#include <cstdint>
#include <span>
#include <vector>

namespace pdx {

class AdpcmDecoder {
 public:
  // Takes one code (0-15) and gives the new sample.
  int16_t decode(int code);
  int predictor() const { return predictor_; }
  int step_index() const { return step_index_; }

 private:
  int predictor_ = 0;
  int step_index_ = 0;
};

// The codes for 16-bit samples, each chosen so that the decoder lands as close as it
// can to the waveform; packed into bytes as above.
std::vector<uint8_t> encode_adpcm(std::span<const int16_t> samples);

// The codes of packed data in decoding order: 2 x bytes of them.
std::vector<int> adpcm_codes(std::span<const uint8_t> data);

}  // namespace pdx
