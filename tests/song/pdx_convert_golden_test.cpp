// Converting many generated banks gives exactly the slots and the DOS and ZINDO calls
// it gave when these hashes were taken: a change to how the conversion is computed
// must not change what it does. Each case hashes a few dozen banks of one kind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "drivers/pcm.h"
#include "machine/machine.h"
#include "machine/zindo/zindo.h"
#include "runtime/dos.h"
#include "runtime/platform.h"
#include "screens/settings.h"
#include "song/pdx_convert.h"
#include "support/pdx_builder.h"
#include "support/run_on.h"
#include "support/temp_folder.h"

namespace song {
namespace {

// 64-bit FNV-1a.
class Hash {
 public:
  // The exclusive or comes before the multiplication, which wraps at 64 bits, so the result
  // depends on the order of the bytes as well as on their values. Zero bytes leave it unchanged.
  void add(const void* data, size_t bytes) {
    for (size_t i = 0; i < bytes; ++i) value_ = (value_ ^ static_cast<const uint8_t*>(data)[i]) * 0x100000001B3u;
  }
  // Narrower numbers are widened to eight bytes, lowest first. Taking them by shifts keeps the
  // hash independent of the host's byte order.
  void add(uint64_t number) {
    for (int i = 0; i < 8; ++i) add_byte(uint8_t(number >> (8 * i)));
  }
  // The registers are added by name and not as the struct's memory, so padding or a new order of
  // the fields cannot change the golden values. Changing the order of this list would.
  void add(const runtime::Regs& r) {
    for (uint16_t word : {r.ax, r.bx, r.cx, r.dx, r.si, r.di, r.bp, r.ds, r.es, r.ss, r.flags}) add(word);
  }
  uint64_t value() const { return value_; }

 private:
  void add_byte(uint8_t byte) { add(&byte, 1); }
  uint64_t value_ = 0xCBF29CE484222325u;
};

// Passes everything on to the machine's platform and hashes every interrupt and far
// call the program makes, with the registers it passes and gets back.
class CallRecorder final : public runtime::Platform {
 public:
  // Both are kept as references, so the platform and the hash must outlive the recorder.
  CallRecorder(runtime::Platform& machine, Hash& hash) : machine_(machine), hash_(hash) {}

  void int86(uint8_t vector, runtime::Regs& regs) override {
    // The registers must be hashed before the call as well as after it, because the machine writes
    // its answers into the same struct.
    hash_.add(vector);
    hash_.add(regs);
    machine_.int86(vector, regs);
    hash_.add(regs);
  }
  void far_call(runtime::FarPtr target, runtime::Regs& regs) override {
    // The linear address makes two segment and offset pairs for one place count as the same
    // target.
    hash_.add(target.linear());
    hash_.add(regs);
    machine_.far_call(target, regs);
    hash_.add(regs);
  }
  runtime::FarPtr install_handler(runtime::Handler handler) override { return machine_.install_handler(handler); }
  // Ports and memory are passed on without being hashed. The conversion may reach them in another
  // way or order, as long as its calls, their registers and the final slots stay the same.
  uint8_t in8(uint16_t port) override { return machine_.in8(port); }
  void out8(uint16_t port, uint8_t value) override { machine_.out8(port, value); }
  uint8_t peek8(runtime::FarPtr at) override { return machine_.peek8(at); }
  uint16_t peek16(runtime::FarPtr at) override { return machine_.peek16(at); }
  void poke8(runtime::FarPtr at, uint8_t value) override { machine_.poke8(at, value); }
  void poke16(runtime::FarPtr at, uint16_t value) override { machine_.poke16(at, value); }
  void copy_in(runtime::FarPtr to, const void* from, size_t bytes) override { machine_.copy_in(to, from, bytes); }
  void copy_out(void* to, runtime::FarPtr from, size_t bytes) override { machine_.copy_out(to, from, bytes); }
  void copy_in_words(runtime::FarPtr to, const void* from, size_t bytes) override {
    machine_.copy_in_words(to, from, bytes);
  }
  bool interrupts_enabled() override { return machine_.interrupts_enabled(); }
  void cli() override { machine_.cli(); }
  void sti() override { machine_.sti(); }
  runtime::ProgramSegments segments() override { return machine_.segments(); }
  void begin_cleanup() override { machine_.begin_cleanup(); }
  void end_cleanup() override { machine_.end_cleanup(); }

 private:
  runtime::Platform& machine_;
  Hash& hash_;
};

enum class Lengths { SHORT, AROUND_BLOCKS, LONG };
enum class Codes { RANDOM, RUNS };

// The seed and the number of banks fix the whole sequence of draws. Adding, removing or moving a
// draw anywhere in the generator changes the banks, and with them the expected hash.
struct GoldenCase {
  const char* name;
  uint32_t seed;
  int banks;
  Lengths lengths;
  Codes codes;
  bool odd_tables;       // offsets anywhere, lengths past the end of the file
  bool small_memory;     // ZINDO fills up part way
  uint64_t hash;
};

void PrintTo(const GoldenCase& c, std::ostream* out) { *out << c.name; }

// The generator's draws are the raw engine output, the same on every library.
class Draw {
 public:
  explicit Draw(uint32_t seed) : engine_(seed) {}
  // Gives 0 to bound - 1, so below(9) is 0 to 8. A bound of 0 would divide by zero.
  uint32_t below(uint32_t bound) { return uint32_t(engine_() % bound); }
  bool one_in(uint32_t n) { return below(n) == 0; }

 private:
  std::mt19937 engine_;
};

uint32_t sample_length(Draw& draw, Lengths lengths) {
  switch (lengths) {
    case Lengths::SHORT:
      return draw.below(9);
    case Lengths::AROUND_BLOCKS:
      // Lengths within four bytes of one, two or three blocks of 1,024: 1,020 to 1,028, 2,044 to
      // 2,052 and 3,068 to 3,076.
      return 1024 * (1 + draw.below(3)) + draw.below(9) - 4;
    case Lengths::LONG:
      return 4096 + draw.below(16384);
  }
  return 0;
}

// Random bytes, or runs that drive the predictor into its limits and back: the
// largest codes of one sign, pairs of opposite codes, the smallest codes.
std::string sample_codes(Draw& draw, Codes codes, uint32_t length) {
  static constexpr uint8_t RUN_BYTES[] = {0x77, 0xFF, 0x7F, 0xF7, 0x08, 0x80, 0x00, 0x88, 0x66, 0xEE};
  std::string bytes;
  while (bytes.size() < length) {
    size_t run = std::min<size_t>(length - bytes.size(), 1 + draw.below(300));
    // For RANDOM the second test is skipped and takes no draw. For RUNS about one stretch in four
    // is random, which starts the next run from a varied predictor and step.
    if (codes == Codes::RANDOM || draw.one_in(4)) {
      for (size_t i = 0; i < run; ++i) bytes += char(draw.below(256));
    } else {
      bytes.append(run, char(RUN_BYTES[draw.below(sizeof RUN_BYTES)]));
    }
  }
  return bytes;
}

// The bank's table is big-endian, so the top byte goes first: 0x300 is written as 00 00 03 00. The
// four bytes must already be there, as they are overwritten in place.
void put_be32(std::string& bytes, size_t at, uint32_t value) {
  for (int b = 0; b < 4; ++b) bytes[at + size_t(b)] = char(value >> (24 - 8 * b));
}

std::string make_bank(Draw& draw, const GoldenCase& c) {
  std::vector<std::string> samples(1 + draw.below(96));
  for (std::string& sample : samples) {
    // About one entry in five stays empty, so that gaps in the table are covered too.
    if (draw.one_in(5)) continue;
    sample = sample_codes(draw, c.codes, sample_length(draw, c.lengths));
  }
  std::string pdx = test_support::make_pdx(samples);
  if (c.odd_tables) {
    for (int n = 1 + int(draw.below(6)); n > 0; --n) {
      // The same entry can be drawn twice, and then the later values stand. An offset may fall
      // inside the table, in the middle of another sample or up to 2,047 bytes past the end of the
      // file.
      size_t entry = draw.below(96);
      put_be32(pdx, 8 * entry, draw.below(uint32_t(pdx.size() + 2048)));
      put_be32(pdx, 8 * entry + 4, draw.one_in(3) ? 0xFFFFFFFFu : draw.below(8192));
    }
  }
  return pdx;
}

// The bank's result, every slot ZINDO holds, and every call made on the way.
uint64_t convert_and_hash(Draw& draw, const GoldenCase& c) {
  std::string pdx = make_bank(draw, c);
  bool limited = draw.one_in(2);
  auto pcm16_count = uint8_t(draw.below(12));
  // With small memory this is 2,048 to 100,351 bytes. The draw is made only in that case, so the
  // other cases' sequences do not contain it.
  uint32_t capacity_bytes = c.small_memory ? 2048 + draw.below(96 * 1024) : 4 * 1024 * 1024;

  hervo::test::TempFolder folder;
  folder.add_file("BANK.PDX", pdx);
  machine::MachineConfig config;
  config.drives['A'] = folder.str();
  config.zindo_capacity_bytes = capacity_bytes;
  machine::Machine machine(config);
  Hash hash;
  test_support::run_on(machine, [&] {
    // convert_bank does nothing while the version is 0, so it has to be set before the conversion.
    drivers::zindo_version = drivers::pcm_version();
    screens::pcm16_count = pcm16_count;
    uint16_t handle = 0;
    ASSERT_EQ(runtime::dos::open("BANK.PDX", 0, handle), 0);
    // The recorder takes the current platform before the binding replaces it; taken afterwards, it
    // would pass calls on to itself. The inner block ends the binding before the file is closed,
    // so neither the open nor the close is in the hash.
    CallRecorder recorder(runtime::platform(), hash);
    {
      runtime::PlatformBinding binding(recorder);
      hash.add(uint64_t(convert_bank(handle, limited)));
    }
    runtime::dos::close(handle);
  });
  const machine::zindo::SampleMemory& memory = machine.zindo()->samples();
  using machine::zindo::FIRST_SLOT;
  // Unregistered slots are hashed too, so a sample that lands in the wrong slot or is left behind
  // after a refusal shows. The size goes in before the data, which keeps bytes from moving
  // unnoticed from one slot to the next.
  for (int slot = FIRST_SLOT; slot < FIRST_SLOT + machine::zindo::SLOT_COUNT; ++slot) {
    const machine::zindo::Sample& sample = *memory.sample(slot);
    hash.add(uint64_t(sample.registered) << 8 | sample.bits);
    hash.add(sample.data.size());
    hash.add(sample.data.data(), sample.data.size());
  }
  return hash.value();
}

class GoldenBanks : public testing::TestWithParam<GoldenCase> {};

TEST_P(GoldenBanks, ConvertAsTheyAlwaysDid) {
  const GoldenCase& c = GetParam();
  // One generator runs through all the banks of a case, so each bank depends on the draws for
  // those before it. The banks cannot be reordered or run singly with the same result.
  Draw draw(c.seed);
  Hash all;
  for (int bank = 0; bank < c.banks; ++bank) all.add(convert_and_hash(draw, c));
  // On a mismatch the message gives the new hash in hexadecimal, the form used in the table below.
  EXPECT_EQ(all.value(), c.hash) << std::hex << "0x" << all.value();
}

using enum Lengths;
using enum Codes;

// Each row starts its own generator from its seed, so rows can be added or moved without touching
// the other hashes.
INSTANTIATE_TEST_SUITE_P(
    Kinds, GoldenBanks,
    testing::Values(
        GoldenCase{"ShortSamples", 1, 50, SHORT, RANDOM, false, false, 0xe0efd1aa744147db},
        GoldenCase{"AroundTheBlockSize", 2, 50, AROUND_BLOCKS, RANDOM, false, false, 0xecfffd74c5cc744c},
        GoldenCase{"RunsIntoTheLimits", 3, 50, AROUND_BLOCKS, RUNS, false, false, 0x777e9c8af5e43614},
        GoldenCase{"LongSamples", 4, 20, LONG, RUNS, false, false, 0x2c5468fa70000df5},
        GoldenCase{"OddTables", 5, 60, AROUND_BLOCKS, RANDOM, true, false, 0xcec9451122cac67b},
        GoldenCase{"FullSampleMemory", 6, 50, AROUND_BLOCKS, RUNS, false, true, 0x51dcd2e793eb9838}),
    [](const testing::TestParamInfo<GoldenCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace song
