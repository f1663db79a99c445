#include "song/pdx_convert.h"

#include <algorithm>
#include <array>

#include "drivers/data_buffers.h"
#include "drivers/pcm.h"
#include "runtime/dos.h"
#include "screens/settings.h"

namespace song {
namespace {

constexpr int BANK_ENTRIES = 96;
constexpr uint8_t LAST_SLOT = drivers::PCM_FIRST_SLOT + BANK_ENTRIES;
constexpr uint16_t BLOCK_BYTES = 1024;
constexpr uint16_t SOURCE_RATE_HZ = 15625;
constexpr uint16_t TARGET_RATE_HZ = 16540;
// The chip's predictor is 12 bits wide and saturates at both ends.
constexpr int16_t PREDICTOR_MIN = -2048;
constexpr int16_t PREDICTOR_MAX = 2047;
// A sample is the predictor scaled to 16 bits.
constexpr int SAMPLE_SCALE = 16;

// The standard OKI (Dialogic) ADPCM step sizes and step-index adjustments.
constexpr std::array<int16_t, 49> STEP_TABLE = {
    16,  17,  19,  21,  23,  25,  28,  31,  34,  37,  41,  45,  50,  55,  60,  66,  73,
    80,  88,  97,  107, 118, 130, 143, 157, 173, 190, 209, 230, 253, 279, 307, 337, 371,
    408, 449, 494, 544, 598, 658, 724, 796, 876, 963, 1060, 1166, 1282, 1411, 1552};
constexpr std::array<int8_t, 8> STEP_ADJUSTMENT = {-1, -1, -1, -1, 2, 4, 6, 8};

// What one code does at one step index: the difference it adds to the predictor and
// the step index it leaves. Worked out once, so decoding a code is one table read.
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

// What both codes of a byte do at one step index, low half first: the differences
// they add in turn, and where the next byte's entry row starts (the step index they
// leave, times 256). Both tables are read at the step index's row plus the byte, so a
// whole byte is one read of each; the next row, which the next byte waits on, comes
// from the smaller table.
constexpr size_t ROW_BYTES = 256;

struct ByteDifferences {
  int16_t low;
  int16_t high;
};

constexpr auto BYTE_DIFFERENCES = [] {
  std::array<ByteDifferences, STEP_TABLE.size() * ROW_BYTES> differences{};
  for (size_t index = 0; index < STEP_TABLE.size(); ++index) {
    for (size_t byte = 0; byte < ROW_BYTES; ++byte) {
      const CodeEffect& low = CODE_EFFECTS[index][byte & 0x0F];
      differences[index * ROW_BYTES + byte] = {low.difference, CODE_EFFECTS[low.next_index][byte >> 4].difference};
    }
  }
  return differences;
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

class AdpcmDecoder {
 public:
  // The code's sample, scaled to 16 bits.
  int16_t decode(uint8_t code) {
    const CodeEffect& effect = CODE_EFFECTS[step_index_][code];
    predictor_ = add_difference(predictor_, effect.difference);
    step_index_ = effect.next_index;
    return int16_t(predictor_ * SAMPLE_SCALE);
  }

  // The samples of both codes of each byte, low half first: two per byte into `out`.
  void decode_bytes(const uint8_t* bytes, size_t count, int16_t* out) {
    int predictor = predictor_;
    size_t row = step_index_ * ROW_BYTES;
    for (size_t at = 0; at < count; ++at) {
      size_t entry = row + bytes[at];
      ByteDifferences differences = BYTE_DIFFERENCES[entry];
      row = ROW_AFTER_BYTE[entry];
      predictor = add_difference(predictor, differences.low);
      out[2 * at] = int16_t(predictor * SAMPLE_SCALE);
      predictor = add_difference(predictor, differences.high);
      out[2 * at + 1] = int16_t(predictor * SAMPLE_SCALE);
    }
    predictor_ = predictor;
    step_index_ = uint8_t(row / ROW_BYTES);
  }

 private:
  static int add_difference(int predictor, int difference) {
    return std::clamp(predictor + difference, int(PREDICTOR_MIN), int(PREDICTOR_MAX));
  }

  int predictor_ = 0;
  uint8_t step_index_ = 0;
};

// Linear interpolation from 15,625 to 16,540 samples/s.
struct Resampler {
  // The output lies between these two samples, silence before the first.
  uint16_t phase = 0;  // where the output stands between the two, in 1/16,540
  int16_t from = 0;
  int16_t to = 0;

  // Writes `count` outputs from `source`, whose next sample is `taken`; returns the
  // next one then. The source must hold a sample at `taken` for every output. The
  // loop works on local copies: its byte stores could alias the members, which would
  // reload them each time. In 32 bits all through: two samples may lie up to 46,560
  // apart, a difference that 16 bits would wrap into wrong values between them.
  template <bool EIGHT_BIT>
  uint32_t run(const int16_t* source, uint32_t taken, uint8_t* out, size_t count) {
    int32_t at_phase = phase;
    int32_t moving_from = from;
    int32_t moving_to = to;
    for (size_t n = 0; n < count; ++n) {
      at_phase += SOURCE_RATE_HZ;
      if (at_phase >= TARGET_RATE_HZ) {  // the source is the slower: never two codes at once
        at_phase -= TARGET_RATE_HZ;
        moving_from = moving_to;
        moving_to = source[taken++];
      }
      auto value = uint16_t((moving_to - moving_from) * at_phase / TARGET_RATE_HZ + moving_from);
      if constexpr (EIGHT_BIT) {
        out[n] = uint8_t(value >> 8);
      } else {
        out[2 * n] = uint8_t(value);
        out[2 * n + 1] = uint8_t(value >> 8);
      }
    }
    phase = uint16_t(at_phase);
    from = int16_t(moving_from);
    to = int16_t(moving_to);
    return taken;
  }
};

// One sample's way from the file to ZINDO.
struct SampleConversion {
  uint16_t handle;
  uint8_t slot;
  bool eight_bit;
  runtime::FarPtr input_block;   // the file's bytes, in the data segment
  runtime::FarPtr output_block;  // the samples for ZINDO, in the data segment

  AdpcmDecoder decoder{};
  Resampler resampler{};
  uint32_t remaining = 0;

  std::array<uint8_t, BLOCK_BYTES> input{};
  uint16_t input_fill = 0;
  // The input block's samples in playing order, decoded as the block comes in.
  std::array<int16_t, 2 * BLOCK_BYTES> decoded{};
  uint16_t decoded_count = 0;
  uint16_t decoded_at = 0;
  std::array<uint8_t, BLOCK_BYTES> output{};
  uint16_t output_fill = 0;

  bool last_block = false;
  bool sample_done = false;
  bool file_ended = false;

  // A DOS error while reading sample data ends the sample like the end of the file.
  void read_input_block() {
    uint16_t got = 0;
    if (runtime::dos::read(handle, input_block, BLOCK_BYTES, got) != 0) got = 0;
    if (got == 0) file_ended = true;
    input_fill = uint16_t(std::min<uint32_t>(got, remaining));
    remaining -= input_fill;
    runtime::copy_out(input.data(), input_block, input_fill);
    if (input_fill < BLOCK_BYTES) {
      last_block = true;
      if (input_fill == 0 && !file_ended) sample_done = true;
    }
    decode_input_block();
  }

  // The chip takes the low half of each byte first, then the high half, on through
  // the blocks. An empty block reads as the one code 0.
  void decode_input_block() {
    decoded_at = 0;
    if (input_fill == 0) {
      decoded[0] = decoder.decode(0);
      decoded_count = 1;
      return;
    }
    decoder.decode_bytes(input.data(), input_fill, decoded.data());
    decoded_count = uint16_t(2 * input_fill);
  }

  // The next decoded sample; taking a block's last one reads the next block.
  int16_t next_decoded() {
    int16_t value = decoded[decoded_at++];
    if (decoded_at == decoded_count) block_taken();
    return value;
  }

  // The block's last sample is taken: the sample ends with it, or the next block comes.
  void block_taken() {
    if (last_block) {
      sample_done = true;
    } else {
      read_input_block();
    }
  }

  bool sample_ended() const { return file_ended || sample_done; }

  // True when ZINDO refused the block (the slot is then discarded).
  bool send_block() {
    std::fill(output.begin() + output_fill, output.end(), uint8_t{0});
    runtime::copy_in(output_block, output.data(), BLOCK_BYTES);
    bool refused = drivers::pcm_append(slot, output_block, output_fill);
    output_fill = 0;
    if (refused) drivers::pcm_discard(slot);
    return refused;
  }

  // Output samples until the block is full or the sample has ended, at least one; each
  // advances the source by as many codes as the phase passes. Each run stops at the
  // latest where the block's last decoded sample is taken: the next block is read
  // there, between two outputs.
  template <bool EIGHT_BIT>
  void fill_output_block() {
    constexpr uint16_t OUTPUT_BYTES = EIGHT_BIT ? 1 : 2;
    uint32_t taken = decoded_at;
    uint16_t fill = 0;
    bool ended = sample_ended();
    do {
      // The source advances at most one sample per output: so many outputs cannot run
      // past the block's last sample. An ended sample still gives its one output.
      size_t run = std::max<size_t>(1, std::min<size_t>((BLOCK_BYTES - fill) / OUTPUT_BYTES, decoded_count - taken));
      taken = resampler.run<EIGHT_BIT>(decoded.data(), taken, output.data() + fill, run);
      fill = uint16_t(fill + run * OUTPUT_BYTES);
      if (taken == decoded_count && !ended) {
        decoded_at = uint16_t(taken);
        block_taken();
        taken = decoded_at;
        ended = sample_ended();
      }
    } while (fill < BLOCK_BYTES && !ended);
    output_fill = fill;
    decoded_at = uint16_t(taken);
  }
};

enum class SampleEnd { NEXT_ENTRY, FILE_ENDED, REFUSED };

SampleEnd convert_sample(SampleConversion& conversion) {
  conversion.read_input_block();
  conversion.resampler.to = conversion.next_decoded();
  for (;;) {
    if (conversion.eight_bit) {
      conversion.fill_output_block<true>();
    } else {
      conversion.fill_output_block<false>();
    }
    if (conversion.send_block()) return SampleEnd::REFUSED;
    if (conversion.file_ended) return SampleEnd::FILE_ENDED;
    if (conversion.sample_done) return SampleEnd::NEXT_ENTRY;
  }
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
    SampleConversion conversion{handle, slot, limited && screens::pcm16_count < registered,
                                drivers::data_buffer(drivers::BUFFER_INPUT_BLOCK),
                                drivers::data_buffer(drivers::BUFFER_OUTPUT_BLOCK)};
    conversion.remaining = length;
    SampleEnd end = convert_sample(conversion);
    if (end == SampleEnd::REFUSED) return CONVERT_REFUSED;
    if (!drivers::pcm_register(slot, conversion.eight_bit)) ++registered;
    if (end == SampleEnd::FILE_ENDED) return CONVERT_DONE;
  }
  return CONVERT_DONE;
}

}  // namespace song
