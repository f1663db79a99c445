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
constexpr int16_t PREDICTOR_MIN = -1024;
constexpr int16_t PREDICTOR_MAX = 1023;

// The standard OKI (Dialogic) ADPCM step sizes and step-index adjustments.
constexpr std::array<int16_t, 49> STEP_TABLE = {
    16,  17,  19,  21,  23,  25,  28,  31,  34,  37,  41,  45,  50,  55,  60,  66,  73,
    80,  88,  97,  107, 118, 130, 143, 157, 173, 190, 209, 230, 253, 279, 307, 337, 371,
    408, 449, 494, 544, 598, 658, 724, 796, 876, 963, 1060, 1166, 1282, 1411, 1552};
constexpr std::array<int8_t, 8> STEP_ADJUSTMENT = {-1, -1, -1, -1, 2, 4, 6, 8};

// One sample's way from the file to ZINDO.
struct SampleConversion {
  uint16_t handle;
  uint8_t slot;
  bool eight_bit;
  runtime::FarPtr input_block;   // the file's bytes, in the data segment
  runtime::FarPtr output_block;  // the samples for ZINDO, in the data segment

  int16_t predictor = 0;
  int step_index = 0;
  bool high_half = false;  // flipped before each code: the first one is a high half
  int16_t prev = 0;
  // Kept wide: two successive samples may lie up to 65,504 apart, which a 16-bit
  // difference would wrap into wrong interpolated values.
  int32_t delta = 0;
  uint16_t phase = 0;
  uint32_t remaining = 0;

  std::array<uint8_t, BLOCK_BYTES> input{};
  uint16_t input_fill = 0;
  uint16_t input_at = 0;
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
    input_at = 0;
    if (input_fill < BLOCK_BYTES) {
      last_block = true;
      if (input_fill == 0 && !file_ended) sample_done = true;
    }
  }

  // The next decoded sample: high half of byte 0, then low and high half of each
  // following byte.
  int16_t decode_next() {
    high_half = !high_half;
    uint8_t byte = input_at < input_fill ? input[input_at] : 0;
    uint8_t code;
    if (high_half) {
      code = uint8_t(byte >> 4);
      ++input_at;
    } else {
      code = uint8_t(byte & 0x0F);
    }
    if (input_at >= input_fill) {
      if (last_block) {
        sample_done = true;
      } else {
        read_input_block();
      }
    }
    int step = STEP_TABLE[size_t(step_index)];
    int d = ((2 * (code & 7) + 1) * step) >> 3;
    if (code & 8) d = -d;
    predictor = int16_t(std::clamp(predictor + d, int(PREDICTOR_MIN), int(PREDICTOR_MAX)));
    step_index = std::clamp(step_index + STEP_ADJUSTMENT[code & 7], 0, int(STEP_TABLE.size()) - 1);
    return int16_t(predictor * 32);
  }

  // True when ZINDO refused the block (the slot is then discarded).
  bool send_block() {
    if (output_fill == 0) return false;
    std::fill(output.begin() + output_fill, output.end(), uint8_t{0});
    runtime::copy_in(output_block, output.data(), BLOCK_BYTES);
    bool refused = drivers::pcm_append(slot, output_block, output_fill);
    output_fill = 0;
    if (refused) drivers::pcm_discard(slot);
    return refused;
  }

  void store(int16_t value) {
    if (eight_bit) {
      output[output_fill++] = uint8_t(uint16_t(value) >> 8);
    } else {
      output[output_fill++] = uint8_t(value);
      output[output_fill++] = uint8_t(uint16_t(value) >> 8);
    }
  }

  // One output sample; the source is advanced by as many codes as the phase passes.
  void next_output() {
    phase = uint16_t(phase + SOURCE_RATE_HZ);
    while (phase >= TARGET_RATE_HZ) {
      phase = uint16_t(phase - TARGET_RATE_HZ);
      prev = int16_t(prev + delta);
      delta = decode_next() - prev;
    }
    int32_t step = delta * int32_t(phase) / int32_t(TARGET_RATE_HZ);
    store(int16_t(step + prev));
  }
};

enum class SampleEnd { NEXT_ENTRY, FILE_ENDED, REFUSED };

SampleEnd convert_sample(SampleConversion& conversion) {
  conversion.read_input_block();
  conversion.delta = conversion.decode_next();
  for (;;) {
    conversion.next_output();
    if (conversion.output_fill == BLOCK_BYTES && conversion.send_block()) return SampleEnd::REFUSED;
    if (conversion.file_ended || conversion.sample_done) {
      if (conversion.send_block()) return SampleEnd::REFUSED;
      return conversion.file_ended ? SampleEnd::FILE_ENDED : SampleEnd::NEXT_ENTRY;
    }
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
