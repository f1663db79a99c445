// The bank's ADPCM against a decoder of the selector's own rules, written here from
// those rules alone: the decoded sound must come back close to the synthesised one.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "pdx/adpcm.h"
#include "pdx/drums.h"

namespace pdx {
namespace {

// The selector's decoding, in the chip's order: the low half of each byte, then its high half.
std::vector<int> selector_decode(const std::vector<uint8_t>& data) {
  static const int STEPS[49] = {16,  17,  19,  21,  23,  25,  28,  31,  34,  37,  41,  45,  50,  55,  60,  66,  73,
                                80,  88,  97,  107, 118, 130, 143, 157, 173, 190, 209, 230, 253, 279, 307, 337, 371,
                                408, 449, 494, 544, 598, 658, 724, 796, 876, 963, 1060, 1166, 1282, 1411, 1552};
  static const int ADJUST[8] = {-1, -1, -1, -1, 2, 4, 6, 8};
  std::vector<int> out;
  int predictor = 0, index = 0;
  for (size_t at = 0; at < 2 * data.size(); ++at) {
    int code = at % 2 == 0 ? data[at / 2] & 15 : data[at / 2] >> 4;
    int d = ((2 * (code & 7) + 1) * STEPS[index]) >> 3;
    predictor += (code & 8) ? -d : d;
    predictor = predictor < -2048 ? -2048 : predictor > 2047 ? 2047 : predictor;
    index += ADJUST[code & 7];
    index = index < 0 ? 0 : index > 48 ? 48 : index;
    out.push_back(predictor * 16);
  }
  return out;
}

double snr_db(const std::vector<int16_t>& wave, const std::vector<int>& decoded) {
  double signal = 0, noise = 0;
  for (size_t i = 0; i < wave.size(); ++i) {
    signal += double(wave[i]) * wave[i];
    noise += (double(wave[i]) - decoded[i]) * (double(wave[i]) - decoded[i]);
  }
  return 10 * std::log10(signal / std::max(noise, 1.0));
}

struct Sound {
  const char* name;
  double min_snr_db;
};

void PrintTo(const Sound& s, std::ostream* out) { *out << s.name; }

class Encoding : public testing::TestWithParam<Sound> {};

TEST_P(Encoding, DecodesCloseToTheSynthesisedWave) {
  DrumKind kind = *drum_kind(GetParam().name);
  std::vector<int16_t> wave = synthesize(kind, default_params(kind));
  std::vector<uint8_t> data = encode_adpcm(wave);
  ASSERT_EQ(data.size(), (wave.size() + 1) / 2) << "2n codes cover the wave, n bytes";
  std::vector<int> decoded = selector_decode(data);
  ASSERT_GE(decoded.size(), wave.size());
  EXPECT_GE(snr_db(wave, decoded), GetParam().min_snr_db);
}

INSTANTIATE_TEST_SUITE_P(EveryDrum, Encoding,
                         // Tones code well; noise is what 4-bit ADPCM codes worst.
                         testing::Values(Sound{"kick", 38}, Sound{"tom", 38}, Sound{"cowbell", 16}, Sound{"snare", 13},
                                         Sound{"clap", 13}, Sound{"crash", 13}, Sound{"rim", 12}, Sound{"hat", 11}));

TEST(Encoding, TheCodesOfTheDataComeInTheDecodersOrder) {
  std::vector<uint8_t> data = {0x12, 0x34, 0x56};
  EXPECT_EQ(adpcm_codes(data), (std::vector<int>{0x2, 0x1, 0x4, 0x3, 0x6, 0x5}));
}

TEST(Encoding, ASteadyRiseAndFallReachTheLimitsOfThePredictor) {
  std::vector<int16_t> wave;
  for (int i = 0; i < 200; ++i) wave.push_back(int16_t(i < 100 ? 32767 : -32768));
  std::vector<int> decoded = selector_decode(encode_adpcm(wave));
  EXPECT_EQ(decoded[90], 2047 * 16);
  EXPECT_EQ(decoded[190], -2048 * 16);
}

}  // namespace
}  // namespace pdx
