#include "song/adpcm_decoder.h"

#include <algorithm>
#include <array>

namespace song {
namespace {

// The chip's predictor is 12 bits wide and saturates at both ends.
constexpr int PREDICTOR_MIN = -2048;
constexpr int PREDICTOR_MAX = 2047;
// A sample is the predictor scaled to 16 bits.
constexpr int SAMPLE_SCALE = 16;

// The standard OKI (Dialogic) ADPCM step sizes and step-index adjustments.
constexpr std::array<int16_t, 49> STEP_TABLE = {
    16,  17,  19,  21,  23,  25,  28,  31,  34,  37,  41,  45,  50,  55,  60,  66,  73,
    80,  88,  97,  107, 118, 130, 143, 157, 173, 190, 209, 230, 253, 279, 307, 337, 371,
    408, 449, 494, 544, 598, 658, 724, 796, 876, 963, 1060, 1166, 1282, 1411, 1552};
constexpr std::array<int8_t, 8> STEP_ADJUSTMENT = {-1, -1, -1, -1, 2, 4, 6, 8};

// What one code does at one step index: the difference it adds to the predictor and
// the step index it leaves.
struct CodeEffect {
  int16_t difference;
  uint8_t next_index;
};

constexpr auto CODE_EFFECTS = [] {
  std::array<std::array<CodeEffect, 16>, STEP_TABLE.size()> effects{};
  for (size_t index = 0; index < STEP_TABLE.size(); ++index) {
    for (int code = 0; code < 16; ++code) {
      int difference = ((2 * (code & 7) + 1) * STEP_TABLE[index]) >> 3;
      if (code & 8) difference = -difference;
      int next = std::clamp(int(index) + STEP_ADJUSTMENT[size_t(code & 7)], 0, int(STEP_TABLE.size()) - 1);
      effects[index][size_t(code)] = {int16_t(difference), uint8_t(next)};
    }
  }
  return effects;
}();

// The samples' range: the predictor's, scaled.
constexpr int SAMPLE_MIN = SAMPLE_SCALE * PREDICTOR_MIN;
constexpr int SAMPLE_MAX = SAMPLE_SCALE * PREDICTOR_MAX;

// What both codes of a byte do at one step index, low half first: the scaled
// difference the first adds, and what the two do together. Two saturating steps come
// to one: the sum of both differences, held between a floor and a ceiling. Of two steps
// one way only the range's end counts; of a step up and then down, the first can only
// have stopped at the top, so the sum stops at the top less the way down, or at the
// bottom (and the other way round). The next byte then waits on one addition and two
// selections, not two of each. Both tables are read at the step index's row plus the
// byte, so a whole byte is one read of each; the next row, which the next byte waits
// on, comes from the smaller table.
constexpr size_t ROW_BYTES = 256;

struct ByteEffect {
  int32_t low;
  int32_t both;
  int32_t floor;
  int32_t ceiling;
};

constexpr ByteEffect byte_effect(int low, int high) {
  low *= SAMPLE_SCALE;
  high *= SAMPLE_SCALE;
  bool turns = (low < 0) != (high < 0);
  int32_t floor = turns && high > 0 ? SAMPLE_MIN + high : SAMPLE_MIN;
  int32_t ceiling = turns && high < 0 ? SAMPLE_MAX + high : SAMPLE_MAX;
  return {low, low + high, floor, ceiling};
}

constexpr auto BYTE_EFFECTS = [] {
  std::array<ByteEffect, STEP_TABLE.size() * ROW_BYTES> effects{};
  for (size_t index = 0; index < STEP_TABLE.size(); ++index) {
    for (size_t byte = 0; byte < ROW_BYTES; ++byte) {
      const CodeEffect& low = CODE_EFFECTS[index][byte & 0x0F];
      effects[index * ROW_BYTES + byte] = byte_effect(low.difference, CODE_EFFECTS[low.next_index][byte >> 4].difference);
    }
  }
  return effects;
}();

constexpr auto ROW_AFTER_BYTE = [] {
  std::array<uint16_t, STEP_TABLE.size() * ROW_BYTES> after{};
  for (size_t index = 0; index < STEP_TABLE.size(); ++index) {
    for (size_t byte = 0; byte < ROW_BYTES; ++byte) {
      uint8_t middle = CODE_EFFECTS[index][byte & 0x0F].next_index;
      after[index * ROW_BYTES + byte] = uint16_t(CODE_EFFECTS[middle][byte >> 4].next_index * ROW_BYTES);
    }
  }
  return after;
}();

}  // namespace

// Each limit is a selection, not a jump: noisy codes run into the limits so often that
// a guessed jump would often be wrong. The loop works on local copies: its stores
// could alias the members, which would reload them each time.
void AdpcmDecoder::decode(const uint8_t* bytes, size_t count, int16_t* samples) {
  int32_t level = level_;
  size_t row = row_;
  for (size_t i = 0; i < count; ++i) {
    size_t entry = row + bytes[i];
    ByteEffect effect = BYTE_EFFECTS[entry];
    row = ROW_AFTER_BYTE[entry];
    samples[2 * i] = int16_t(std::min(std::max(level + effect.low, SAMPLE_MIN), SAMPLE_MAX));
    level = std::min(std::max(level + effect.both, effect.floor), effect.ceiling);
    samples[2 * i + 1] = int16_t(level);
  }
  level_ = level;
  row_ = row;
}

}  // namespace song
