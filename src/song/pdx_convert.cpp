#include "song/pdx_convert.h"

#include <algorithm>
#include <array>

#include "drivers/data_buffers.h"
#include "drivers/pcm.h"
#include "runtime/dos.h"
#include "screens/settings.h"
#include "song/adpcm_decoder.h"
#include "song/pcm_resampler.h"

namespace song {
namespace {

constexpr int BANK_ENTRIES = 96;
constexpr uint8_t LAST_SLOT = drivers::PCM_FIRST_SLOT + BANK_ENTRIES;
constexpr uint16_t BLOCK_BYTES = 1024;
static_assert(2 * BLOCK_BYTES <= PcmResampler::MAX_RUN_SAMPLES);

// One sample's way from the file to ZINDO.
struct SampleConversion {
  uint16_t handle;
  uint8_t slot;
  runtime::FarPtr input_block;   // the file's bytes, in the data segment
  runtime::FarPtr output_block;  // the samples for ZINDO, in the data segment

  bool eight_bit = false;
  AdpcmDecoder decoder{};
  PcmResampler resampler{};
  uint32_t remaining = 0;

  std::array<uint8_t, BLOCK_BYTES> input{};
  uint16_t input_fill = 0;
  // The block's samples after the two before them, and room for the one the
  // resampler reads past them.
  std::array<int16_t, 2 + 2 * BLOCK_BYTES + 1> samples{};
  // The outputs not sent yet: at most a block's worth left over, then what one input
  // block gives, at most two outputs of at most two bytes for each of its codes, and
  // room for what the resampler writes past them.
  std::array<uint8_t, BLOCK_BYTES + 2 * 2 * 2 * BLOCK_BYTES + PcmResampler::OVERRUN_BYTES> staged{};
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
  void convert_first_block() {
    if (input_fill == 0) {
      uint8_t code = 0;
      decoder.decode(&code, 1, samples.data());
      staged_bytes = size_t(PcmResampler::lone_sample(samples[0], eight_bit, staged.data()) - staged.data());
      return;
    }
    samples[1] = 0;
    decoder.decode(input.data(), input_fill, samples.data() + 2);
    resampler.pass_sample();
    stage(resampler.run(samples.data() + 1, 2 * input_fill - 1u, eight_bit, staged.data()));
  }

  // Every output up to the one that reaches the block's last sample; the one after it
  // comes once the next block is read.
  void convert_input_block() {
    decoder.decode(input.data(), input_fill, samples.data() + 2);
    stage(resampler.run(samples.data(), 2 * input_fill, eight_bit, staged.data() + staged_bytes));
  }

  // The block's last two samples are the two before the next block's.
  void stage(const uint8_t* end) {
    staged_bytes = size_t(end - staged.data());
    samples[0] = samples[2 * input_fill];
    samples[1] = samples[2 * input_fill + 1];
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
SampleEnd convert_sample(SampleConversion& conversion) {
  conversion.read_input_block();
  conversion.convert_first_block();
  for (;;) {
    if (conversion.send_full_blocks()) return SampleEnd::REFUSED;
    if (conversion.last_block) break;
    conversion.read_input_block();
    if (conversion.input_fill == 0) break;
    conversion.convert_input_block();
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
                                drivers::data_buffer(drivers::BUFFER_OUTPUT_BLOCK), eight_bit};
    conversion.remaining = length;
    SampleEnd end = convert_sample(conversion);
    if (end == SampleEnd::REFUSED) return CONVERT_REFUSED;
    if (!drivers::pcm_register(slot, eight_bit)) ++registered;
    if (end == SampleEnd::FILE_ENDED) return CONVERT_DONE;
  }
  return CONVERT_DONE;
}

}  // namespace song
