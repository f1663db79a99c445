#include "pdx/adpcm.h"

#include <algorithm>
#include <array>

namespace pdx {
namespace {

constexpr std::array<int, 49> STEP_SIZES = {16,  17,  19,  21,  23,  25,  28,  31,  34,  37,  41,  45,  50,
                                            55,  60,  66,  73,  80,  88,  97,  107, 118, 130, 143, 157, 173,
                                            190, 209, 230, 253, 279, 307, 337, 371, 408, 449, 494, 544, 598,
                                            658, 724, 796, 876, 963, 1060, 1166, 1282, 1411, 1552};
constexpr std::array<int, 8> INDEX_CHANGE = {-1, -1, -1, -1, 2, 4, 6, 8};
constexpr int PREDICTOR_MIN = -2048;
constexpr int PREDICTOR_MAX = 2047;
constexpr int SAMPLE_SCALE = 16;

// Samples to look at beyond the one being coded: the step size a code leaves behind
// matters for the next ones, so a code is chosen by the best run of codes it starts.
constexpr size_t LOOKAHEAD_SAMPLES = 1;

// The smallest squared error over every run of codes for the targets.
int64_t run_error(const AdpcmDecoder& decoder, std::span<const int16_t> targets) {
  if (targets.empty()) return 0;
  int64_t best = INT64_MAX;
  for (int code = 0; code < 16; ++code) {
    AdpcmDecoder trial = decoder;
    int64_t error = targets[0] - trial.decode(code);
    best = std::min(best, error * error + run_error(trial, targets.subspan(1)));
  }
  return best;
}

int best_code(const AdpcmDecoder& decoder, std::span<const int16_t> targets) {
  int best = 0;
  int64_t best_error = INT64_MAX;
  for (int code = 0; code < 16; ++code) {
    AdpcmDecoder trial = decoder;
    int64_t error = targets[0] - trial.decode(code);
    int64_t total = error * error + run_error(trial, targets.subspan(1));
    if (total < best_error) {
      best = code;
      best_error = total;
    }
  }
  return best;
}

}  // namespace

int16_t AdpcmDecoder::decode(int code) {
  int step = STEP_SIZES[size_t(step_index_)];
  int difference = ((2 * (code & 7) + 1) * step) >> 3;
  if (code & 8) difference = -difference;
  predictor_ = std::clamp(predictor_ + difference, PREDICTOR_MIN, PREDICTOR_MAX);
  step_index_ = std::clamp(step_index_ + INDEX_CHANGE[size_t(code & 7)], 0, 48);
  return int16_t(predictor_ * SAMPLE_SCALE);
}

std::vector<uint8_t> encode_adpcm(std::span<const int16_t> samples) {
  // 2n codes fill n bytes; an odd count ends on one more code, aiming at silence.
  std::vector<int16_t> targets(samples.begin(), samples.end());
  if (targets.size() % 2 != 0) targets.push_back(0);
  std::vector<uint8_t> data(targets.size() / 2, 0);
  AdpcmDecoder decoder;
  for (size_t i = 0; i < targets.size(); ++i) {
    size_t window = std::min(targets.size() - i, 1 + LOOKAHEAD_SAMPLES);
    int code = best_code(decoder, std::span<const int16_t>(targets).subspan(i, window));
    decoder.decode(code);
    // Code i: byte i / 2, low half first.
    data[i / 2] |= uint8_t(i % 2 == 0 ? code : code << 4);
  }
  return data;
}

std::vector<int> adpcm_codes(std::span<const uint8_t> data) {
  std::vector<int> codes;
  for (uint8_t byte : data) {
    codes.push_back(byte & 15);
    codes.push_back(byte >> 4);
  }
  return codes;
}

}  // namespace pdx
