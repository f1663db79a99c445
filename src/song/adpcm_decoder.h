#pragma once
// The OKI ADPCM decoder of the sample chip: 4-bit codes, low half of each byte first,
// into a 12-bit predictor that saturates at both ends, given out scaled to 16 bits.

#include <cstddef>
#include <cstdint>

namespace song {

class AdpcmDecoder {
 public:
  // Decodes `count` bytes into 2 × `count` samples at `samples`, on from the codes
  // before them.
  void decode(const uint8_t* bytes, size_t count, int16_t* samples);

 private:
  int32_t level_ = 0;  // the last sample
  size_t row_ = 0;     // step index 0
};

}  // namespace song
