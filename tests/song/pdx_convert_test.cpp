// Converting a PDX bank for ZINDO, on the machine: the bank file on a fixture drive,
// read through DOS, sent to the machine's ZINDO.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drivers/pcm.h"
#include "machine/machine.h"
#include "machine/zindo/zindo.h"
#include "runtime/dos.h"
#include "screens/settings.h"
#include "song/pdx_convert.h"
#include "support/pdx_builder.h"
#include "support/run_on.h"
#include "support/temp_folder.h"

namespace song {
namespace {

using hervo::test::TempFolder;
using test_support::make_pdx;

struct Bank {
  TempFolder folder;
  machine::Machine machine;
  int result = -1;

  Bank(const std::string& pdx, uint32_t capacity_bytes = 4 * 1024 * 1024)
      : machine(config(folder, pdx, capacity_bytes)) {}

  static machine::MachineConfig config(TempFolder& folder, const std::string& pdx, uint32_t capacity_bytes) {
    folder.add_file("BANK.PDX", pdx);
    machine::MachineConfig c;
    c.drives['A'] = folder.str();
    c.zindo_capacity_bytes = capacity_bytes;
    return c;
  }

  void convert(bool limited, uint8_t pcm16_count = 0) {
    test_support::run_on(machine, [&] {
      drivers::zindo_version = drivers::pcm_version();
      screens::pcm16_count = pcm16_count;
      uint16_t handle = 0;
      ASSERT_EQ(runtime::dos::open("BANK.PDX", 0, handle), 0);
      result = convert_bank(handle, limited);
      runtime::dos::close(handle);
    });
  }

  const machine::zindo::Sample& slot(int n) { return *machine.zindo()->samples().sample(n); }

  std::vector<int16_t> words(int n) {
    const std::vector<uint8_t>& d = slot(n).data;
    std::vector<int16_t> out;
    for (size_t i = 0; i + 1 < d.size(); i += 2) out.push_back(int16_t(d[i] | d[i + 1] << 8));
    return out;
  }
};

TEST(ConvertBank, AnAllEmptyTableSendsNothing) {
  Bank bank(make_pdx({}));
  bank.convert(false);
  EXPECT_EQ(bank.result, CONVERT_DONE);
  EXPECT_EQ(bank.machine.zindo()->samples().used_bytes(), 0u);
}

TEST(ConvertBank, EachFilledEntryGoesToItsOwnSlot) {
  std::vector<std::string> samples(7, std::string(10, '\x11'));
  samples[5].clear();
  Bank bank(make_pdx(samples));
  bank.convert(false);
  EXPECT_EQ(bank.result, CONVERT_DONE);
  for (int slot : {100, 101, 102, 103, 104, 106}) EXPECT_TRUE(bank.slot(slot).registered) << slot;
  EXPECT_TRUE(bank.slot(105).data.empty());
  EXPECT_FALSE(bank.slot(105).registered);
}

struct WidthCase {
  bool limited;
  uint8_t pcm16_count;
  std::vector<int> bits;  // of slots 100, 101, 102
};

class SampleWidth : public testing::TestWithParam<WidthCase> {};

TEST_P(SampleWidth, FollowsTheSixteenBitLimit) {
  const WidthCase& c = GetParam();
  Bank bank(make_pdx({std::string(8, '\x31'), std::string(8, '\x31'), std::string(8, '\x31')}));
  bank.convert(c.limited, c.pcm16_count);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(bank.slot(100 + i).bits, c.bits[size_t(i)]) << "slot " << 100 + i;
}

INSTANTIATE_TEST_SUITE_P(Cases, SampleWidth,
                         testing::Values(WidthCase{false, 0, {16, 16, 16}}, WidthCase{true, 2, {16, 16, 8}},
                                         WidthCase{true, 0, {8, 8, 8}}));

TEST(ConvertBank, TheFirstValueIsInterpolatedFromSilence) {
  // Code 7 from the start: predictor (2*7+1)*16/8 = 30, sample 30 * 32 = 960.
  Bank bank(make_pdx({std::string(4, '\x77')}));
  bank.convert(false);
  std::vector<int16_t> out = bank.words(100);
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out[0], 960 * 15625 / 16540);
}

TEST(ConvertBank, DecodesAndResamplesByTheRules) {
  // Codes 7 (high half of byte 0), then 7 and 2 (low and high half of byte 1):
  //   step 16: d = 15 * 16 >> 3 = 30,  predictor 30,  sample  960, step index 8
  //   step 34: d = 15 * 34 >> 3 = 63,  predictor 93,  sample 2976, step index 16
  //   step 73: d =  5 * 73 >> 3 = 45,  predictor 138, sample 4416
  // Output n stands at phase 15,625 n mod 16,540 between the two samples around it:
  //   960 * 15625 / 16540 = 906;  960 + 2016 * 14710 / 16540 = 2752;
  //   2976 + 1440 * 13795 / 16540 = 4177, and the last code ends the sample.
  Bank bank(make_pdx({"\x70\x27", "\x70\x27"}));
  bank.convert(true, 1);
  EXPECT_EQ(bank.words(100), (std::vector<int16_t>{906, 2752, 4177}));
  EXPECT_EQ(bank.slot(101).data, (std::vector<uint8_t>{906 >> 8, 2752 >> 8, 4177 >> 8}));
}

TEST(ConvertBank, AOneByteSampleIsItsHighHalfAlone) {
  // One code, 7: sample 960, and the one output at phase 15,625 from silence.
  Bank bank(make_pdx({"\x70"}));
  bank.convert(false);
  EXPECT_EQ(bank.words(100), (std::vector<int16_t>{960 * 15625 / 16540}));
}

TEST(ConvertBank, ABlockAfterTheFirstStartsWithTheLowHalfOfItsFirstByte) {
  // 1,024 bytes of 88h: 2,047 codes of -2 at step 16 hold the predictor at -1024
  // (sample -32768). Byte 1,024 is byte 0 of the second block, low half first:
  //   07h: 7 (+30) -> -994 * 32 = -31808, then 0 at step 34 (+4) -> -31680
  //   70h: 0 (+2)  -> -1022 * 32 = -32704, then 7 at step 16 (+30) -> -31744
  // 2,049 codes give 2,168 outputs; output n stands at phase 15,625 n mod 16,540:
  //   n = 2,167 at 1,995 after sample 2,046 (-32768), n = 2,168 at 1,080 after 2,047.
  const std::pair<char, std::vector<int16_t>> cases[] = {
      {'\x07', {-32768 + 960 * 1995 / 16540, -31808 + 128 * 1080 / 16540}},
      {'\x70', {-32768 + 64 * 1995 / 16540, -32704 + 960 * 1080 / 16540}},
  };
  for (const auto& [last_byte, tail] : cases) {
    Bank bank(make_pdx({std::string(1024, '\x88') + last_byte}));
    bank.convert(false);
    std::vector<int16_t> out = bank.words(100);
    ASSERT_EQ(out.size(), 2168u);
    EXPECT_EQ(std::vector<int16_t>(out.end() - 2, out.end()), tail) << int(last_byte);
  }
}

TEST(ConvertBank, ALowCodeLowersThePredictor) {
  // Code 9 (bit 3: negative): d = 3 * 16 >> 3 = 6, predictor -6, sample -192; then
  // code 0 at step index 0: d = 16 >> 3 = 2, predictor -4, sample -128.
  Bank bank(make_pdx({std::string("\x90\x00", 2)}));
  bank.convert(false);
  // -192 * 15625 / 16540 = -181.3, truncated toward zero.
  EXPECT_EQ(bank.words(100).at(0), -181);
  EXPECT_EQ(bank.words(100).at(1), -192 + 64 * 14710 / 16540);
}

TEST(ConvertBank, AFallFromTheTopToTheBottomIsInterpolatedThroughTheMiddle) {
  // Repeated 7h climbs to +1023 at the largest step; the low half Fh of the last byte
  // falls by 2,910 at once to -1024: two samples 65,504 apart.
  std::string sample(40, '\x77');
  sample += '\x7F';
  Bank bank(make_pdx({sample}));
  bank.convert(false);
  std::vector<int16_t> out = bank.words(100);
  ASSERT_GE(out.size(), 3u);
  EXPECT_EQ(out[out.size() - 3], 1023 * 32);
  EXPECT_GT(out[out.size() - 2], -1024 * 32);
  EXPECT_LT(out[out.size() - 2], 1023 * 32);
  EXPECT_LT(out.back(), out[out.size() - 2]) << "the values keep falling";
}

TEST(ConvertBank, RepeatedCodesDriveThePredictorToItsLimits) {
  for (auto [byte, limit] : {std::pair{'\x77', int16_t(1023 * 32)}, std::pair{'\xFF', int16_t(-1024 * 32)}}) {
    Bank bank(make_pdx({std::string(200, byte)}));
    bank.convert(false);
    std::vector<int16_t> out = bank.words(100);
    ASSERT_GT(out.size(), 100u);
    EXPECT_EQ(out.back(), limit);
  }
}

TEST(ConvertBank, ResamplesTwoCodesPerByteToTheHigherRate) {
  // 1,000 bytes are 1,999 codes; at 16,540 / 15,625 that is about 2,116 outputs.
  Bank bank(make_pdx({std::string(1000, '\x08')}));
  bank.convert(false);
  size_t outputs = bank.words(100).size();
  EXPECT_NEAR(double(outputs), 1999.0 * 16540 / 15625, 3.0);
}

TEST(ConvertBank, ARefusalDiscardsTheSlotAndKeepsTheSlotsBefore) {
  // 16-bit: each 600-byte sample becomes about 2,540 bytes; room for a little more than one.
  Bank bank(make_pdx({std::string(600, '\x12'), std::string(600, '\x12'), std::string(600, '\x12')}), 4096);
  bank.convert(false);
  EXPECT_EQ(bank.result, CONVERT_REFUSED);
  EXPECT_TRUE(bank.slot(100).registered);
  EXPECT_TRUE(bank.slot(101).data.empty());
  EXPECT_TRUE(bank.slot(102).data.empty());
}

TEST(ConvertBank, AnEntryPastTheEndOfTheFileEndsTheBank) {
  std::string pdx = make_pdx({std::string(8, '\x31'), std::string(8, '\x31')});
  pdx[8 + 0] = '\x7F';  // entry 1's offset far past the end
  Bank bank(pdx);
  bank.convert(false);
  EXPECT_EQ(bank.result, CONVERT_DONE);
  EXPECT_TRUE(bank.slot(100).registered);
}

TEST(ConvertBank, DoesNothingWhileZindoIsNotResident) {
  Bank bank(make_pdx({std::string(8, '\x31')}));
  test_support::run_on(bank.machine, [&] {
    drivers::zindo_version = 0;
    uint16_t handle = 0;
    runtime::dos::open("BANK.PDX", 0, handle);
    EXPECT_EQ(convert_bank(handle, false), CONVERT_DONE);
  });
  EXPECT_EQ(bank.machine.zindo()->samples().used_bytes(), 0u);
}

}  // namespace
}  // namespace song
