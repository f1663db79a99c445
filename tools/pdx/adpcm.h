#pragma once
// 4-bit OKI ADPCM as the selector's bank conversion decodes it: a 12-bit predictor
// (-1024..+1023, a sample is predictor x 32), the 49 step sizes and the step-index
// changes of the standard. Codes go into bytes in the order that decoder takes them:
// the high half of byte 0, then the low and the high half of each following byte.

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

// The codes of packed data in decoding order: 2 x bytes - 1 of them.
std::vector<int> adpcm_codes(std::span<const uint8_t> data);

}  // namespace pdx
