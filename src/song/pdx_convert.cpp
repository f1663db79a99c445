#include "song/pdx_convert.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "drivers/data_buffers.h"
#include "drivers/pcm.h"
#include "runtime/dos.h"
#include "screens/settings.h"

namespace song {
namespace {

constexpr int BANK_ENTRIES = 96;
constexpr uint8_t LAST_SLOT = drivers::PCM_FIRST_SLOT + BANK_ENTRIES;
constexpr uint16_t BLOCK_BYTES = 1024;
constexpr int32_t SOURCE_RATE_HZ = 15625;
constexpr int32_t TARGET_RATE_HZ = 16540;
// How far the phase falls back when an output takes the next sample.
constexpr int32_t STEP_BACK = TARGET_RATE_HZ - SOURCE_RATE_HZ;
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

// The decoder keeps the predictor scaled to 16 bits and raised by 32,768, so its level
// runs from 0 (-2048) to 65,520 (+2047): a step past either end leaves that range as an
// unsigned number, one comparison for both limits. A code steps one way only, so the
// table holds the end it can run into.
constexpr unsigned LEVEL_OFFSET = 32768;
constexpr unsigned LEVEL_TOP = unsigned(SAMPLE_SCALE * (PREDICTOR_MAX - PREDICTOR_MIN));

// What both codes of a byte do at one step index, low half first: the scaled
// difference each adds to the level, and the level each stops at when it runs past an
// end. Both tables are read at the step index's row plus the byte, so a whole byte is
// one read of each; the next row, which the next byte waits on, comes from the
// smaller table.
constexpr size_t ROW_BYTES = 256;

struct ByteEffect {
  int32_t low;
  int32_t high;
  uint32_t low_limit;
  uint32_t high_limit;
};

constexpr ByteEffect byte_effect(int low, int high) {
  auto limit = [](int difference) { return difference < 0 ? 0u : LEVEL_TOP; };
  return {SAMPLE_SCALE * low, SAMPLE_SCALE * high, limit(low), limit(high)};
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

// The samples of a byte's two codes, low half first, scaled to 16 bits.
struct BytePair {
  int32_t low;
  int32_t high;
};

// Each limit is a selection, not a jump: noisy codes run into the limits so often that
// a guessed jump would often be wrong.
class AdpcmDecoder {
 public:
  BytePair decode(uint8_t byte) {
    size_t entry = row_ + byte;
    ByteEffect effect = BYTE_EFFECTS[entry];
    row_ = ROW_AFTER_BYTE[entry];
    unsigned level = level_;
    level += unsigned(effect.low);
    level = level > LEVEL_TOP ? effect.low_limit : level;
    int32_t low = int32_t(level) - int32_t(LEVEL_OFFSET);
    level += unsigned(effect.high);
    level = level > LEVEL_TOP ? effect.high_limit : level;
    level_ = level;
    return {low, int32_t(level) - int32_t(LEVEL_OFFSET)};
  }

 private:
  unsigned level_ = LEVEL_OFFSET;  // the predictor 0
  size_t row_ = 0;                 // step index 0
};

// 1/16,540 rounded up to the next double. A product difference × phase (below 2^31
// in size, so exact as a double) times it gives the true quotient or a value just
// beyond it, off by less than 2^-35: a whole quotient stays whole, and any other lies
// at least 1/16,540 from a whole number. Dropping the fraction thus gives the quotient
// truncated toward zero, as the integer division does, for either sign, in fewer steps.
constexpr double PER_TARGET_RATE_UP = std::bit_cast<double>(std::bit_cast<uint64_t>(1.0 / TARGET_RATE_HZ) + 1);

// Linear interpolation from 15,625 to 16,540 samples/s. The output lies between two
// samples, silence before the first; the phase is where it stands between them, in
// 1/16,540. In 32 bits all through: two samples may lie up to 65,520 apart, a
// difference that 16 bits would wrap into wrong values between them.
struct Resampler {
  int32_t phase = 0;
  int32_t from = 0;
  int32_t to = 0;

  // An output while the phase stays short of the next sample (the source is the
  // slower: never two of these in a row).
  template <bool EIGHT_BIT>
  uint8_t* stay(uint8_t* out) {
    phase += SOURCE_RATE_HZ;
    return put<EIGHT_BIT>(out);
  }

  // The outputs up to and including the one that takes `sample` as the next source
  // sample: one, or two when the phase has not yet reached it.
  template <bool EIGHT_BIT>
  uint8_t* take(int32_t sample, uint8_t* out) {
    if (phase < STEP_BACK) out = stay<EIGHT_BIT>(out);
    phase -= STEP_BACK;
    from = to;
    to = sample;
    return put<EIGHT_BIT>(out);
  }

 private:
  template <bool EIGHT_BIT>
  uint8_t* put(uint8_t* out) const {
    auto value = uint16_t(int32_t(double((to - from) * phase) * PER_TARGET_RATE_UP) + from);
    if constexpr (EIGHT_BIT) {
      out[0] = uint8_t(value >> 8);
      return out + 1;
    } else {
      out[0] = uint8_t(value);
      out[1] = uint8_t(value >> 8);
      return out + 2;
    }
  }
};

// Decodes and resamples `count` bytes into `out`; returns the end of the outputs. The
// loop works on local copies: its byte stores could alias members, which would reload
// them each time. Two bytes a round save a loop step and the register moves between
// rounds for every other byte.
template <bool EIGHT_BIT>
uint8_t* convert_bytes(const uint8_t* bytes, size_t count, AdpcmDecoder& decoder, Resampler& resampler, uint8_t* out) {
  AdpcmDecoder moving_decoder = decoder;
  Resampler moving = resampler;
  auto convert_byte = [&](uint8_t byte) {
    BytePair samples = moving_decoder.decode(byte);
    out = moving.take<EIGHT_BIT>(samples.low, out);
    out = moving.take<EIGHT_BIT>(samples.high, out);
  };
  size_t at = 0;
  for (; at + 2 <= count; at += 2) {
    convert_byte(bytes[at]);
    convert_byte(bytes[at + 1]);
  }
  if (at < count) convert_byte(bytes[at]);
  decoder = moving_decoder;
  resampler = moving;
  return out;
}

// One sample's way from the file to ZINDO.
struct SampleConversion {
  uint16_t handle;
  uint8_t slot;
  runtime::FarPtr input_block;   // the file's bytes, in the data segment
  runtime::FarPtr output_block;  // the samples for ZINDO, in the data segment

  AdpcmDecoder decoder{};
  Resampler resampler{};
  uint32_t remaining = 0;

  std::array<uint8_t, BLOCK_BYTES> input{};
  uint16_t input_fill = 0;
  // The outputs not sent yet: at most a block's worth left over, then what one input
  // block gives, at most two outputs of at most two bytes for each of its codes.
  std::array<uint8_t, BLOCK_BYTES + 2 * 2 * 2 * BLOCK_BYTES> staged{};
  size_t staged_bytes = 0;

  bool last_block = false;
  bool file_ended = false;

  // A DOS error while reading sample data ends the sample like the end of the file.
  void read_input_block() {
    uint16_t got = 0;
    if (runtime::dos::read(handle, input_block, BLOCK_BYTES, got) != 0) got = 0;
    if (got == 0) file_ended = true;
    input_fill = uint16_t(std::min<uint32_t>(got, remaining));
    remaining -= input_fill;
    runtime::copy_out(input.data(), input_block, input_fill);
    last_block = input_fill < BLOCK_BYTES;
  }

  // The chip takes the low half of each byte first, then the high half, on through
  // the blocks. The sample's first code is where the first output heads, from
  // silence; an empty first block reads as the one code 0, which still gives that
  // output.
  template <bool EIGHT_BIT>
  void convert_first_block() {
    uint8_t* out = staged.data();
    if (input_fill == 0) {
      resampler.to = decoder.decode(0).low;
      out = resampler.stay<EIGHT_BIT>(out);
    } else {
      BytePair first = decoder.decode(input[0]);
      resampler.to = first.low;
      out = resampler.take<EIGHT_BIT>(first.high, out);
      out = convert_bytes<EIGHT_BIT>(input.data() + 1, input_fill - 1u, decoder, resampler, out);
    }
    staged_bytes = size_t(out - staged.data());
  }

  // Every output up to the one that takes the block's last sample; the output after it
  // comes once the next block is read.
  template <bool EIGHT_BIT>
  void convert_input_block() {
    uint8_t* out = convert_bytes<EIGHT_BIT>(input.data(), input_fill, decoder, resampler, staged.data() + staged_bytes);
    staged_bytes = size_t(out - staged.data());
  }

  // Sends each staged block that a later output follows; a block that the input
  // block's last output fills goes after the next block is read, as it always did. True
  // when ZINDO refused one.
  bool send_full_blocks() {
    size_t sent = 0;
    for (; staged_bytes - sent > BLOCK_BYTES; sent += BLOCK_BYTES) {
      if (send_block(sent, BLOCK_BYTES)) return true;
    }
    std::copy(staged.begin() + ptrdiff_t(sent), staged.begin() + ptrdiff_t(staged_bytes), staged.begin());
    staged_bytes -= sent;
    return false;
  }

  // The sample's last block, padded with silence.
  bool send_rest() { return send_block(0, uint16_t(staged_bytes)); }

  // True when ZINDO refused the block (the slot is then discarded).
  bool send_block(size_t at, uint16_t fill) {
    uint8_t* block = staged.data() + at;
    std::fill(block + fill, block + BLOCK_BYTES, uint8_t{0});
    runtime::copy_in(output_block, block, BLOCK_BYTES);
    bool refused = drivers::pcm_append(slot, output_block, fill);
    if (refused) drivers::pcm_discard(slot);
    return refused;
  }
};

enum class SampleEnd { NEXT_ENTRY, FILE_ENDED, REFUSED };

// The sample ends with the output that takes its last sample: the last of a short
// block, or of a block after which the file gives nothing more for it.
template <bool EIGHT_BIT>
SampleEnd convert_sample(SampleConversion& conversion) {
  conversion.read_input_block();
  conversion.convert_first_block<EIGHT_BIT>();
  for (;;) {
    if (conversion.send_full_blocks()) return SampleEnd::REFUSED;
    if (conversion.last_block) break;
    conversion.read_input_block();
    if (conversion.input_fill == 0) break;
    conversion.convert_input_block<EIGHT_BIT>();
  }
  if (conversion.send_rest()) return SampleEnd::REFUSED;
  return conversion.file_ended ? SampleEnd::FILE_ENDED : SampleEnd::NEXT_ENTRY;
}

bool read_be32(uint16_t handle, uint32_t& value) {
  uint16_t got = 0;
  runtime::FarPtr buffer = drivers::data_buffer(drivers::BUFFER_INPUT_BLOCK);
  if (runtime::dos::read(handle, buffer, 4, got) != 0 || got != 4) return false;
  uint8_t bytes[4];
  runtime::copy_out(bytes, buffer, 4);
  value = uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
  return true;
}

}  // namespace

int convert_bank(uint16_t handle, bool limited) {
  if (drivers::zindo_version == 0) return CONVERT_DONE;
  unsigned registered = 1;
  int32_t table_at = 0;
  for (uint8_t slot = drivers::PCM_FIRST_SLOT; slot < LAST_SLOT; ++slot, table_at += 8) {
    uint32_t position = 0;
    if (runtime::dos::seek(handle, runtime::dos::SEEK_FROM_START, table_at, position) != 0) return CONVERT_SEEK_FAILED;
    uint32_t offset = 0;
    uint32_t length = 0;
    if (!read_be32(handle, offset) || !read_be32(handle, length)) return CONVERT_TABLE_READ_FAILED;
    if (length == 0) continue;
    if (runtime::dos::seek(handle, runtime::dos::SEEK_FROM_START, int32_t(offset), position) != 0) {
      return CONVERT_SEEK_FAILED;
    }
    bool eight_bit = limited && screens::pcm16_count < registered;
    SampleConversion conversion{handle, slot, drivers::data_buffer(drivers::BUFFER_INPUT_BLOCK),
                                drivers::data_buffer(drivers::BUFFER_OUTPUT_BLOCK)};
    conversion.remaining = length;
    SampleEnd end = eight_bit ? convert_sample<true>(conversion) : convert_sample<false>(conversion);
    if (end == SampleEnd::REFUSED) return CONVERT_REFUSED;
    if (!drivers::pcm_register(slot, eight_bit)) ++registered;
    if (end == SampleEnd::FILE_ENDED) return CONVERT_DONE;
  }
  return CONVERT_DONE;
}

}  // namespace song
