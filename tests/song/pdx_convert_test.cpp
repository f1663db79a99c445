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
  // Code 7 from the start: predictor (2*7+1)*16/8 = 30, sample 30 * 16 = 480.
  Bank bank(make_pdx({std::string(4, '\x77')}));
  bank.convert(false);
  std::vector<int16_t> out = bank.words(100);
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out[0], 480 * 15625 / 16540);
}

TEST(ConvertBank, DecodesAndResamplesByTheRules) {
  // Bytes 27h 07h are the codes 7, 2, 7, 0: the low half of each byte, then the high.
  //   step 16: d = 15 * 16 >> 3 = 30,  predictor 30,  sample  480, step index 8
  //   step 34: d =  5 * 34 >> 3 = 21,  predictor 51,  sample  816, step index 7
  //   step 31: d = 15 * 31 >> 3 = 58,  predictor 109, sample 1744, step index 15
  //   step 66: d =  1 * 66 >> 3 = 8,   predictor 117, sample 1872
  // Output n stands at phase 15,625 n mod 16,540 between the two samples around it:
  //   480 * 15625 / 16540 = 453;  480 + 336 * 14710 / 16540 = 778;
  //   816 + 928 * 13795 / 16540 = 1589;  1744 + 128 * 12880 / 16540 = 1843, and the
  //   last code ends the sample.
  Bank bank(make_pdx({"\x27\x07", "\x27\x07"}));
  bank.convert(true, 1);
  EXPECT_EQ(bank.words(100), (std::vector<int16_t>{453, 778, 1589, 1843}));
  EXPECT_EQ(bank.slot(101).data, (std::vector<uint8_t>{453 >> 8, 778 >> 8, 1589 >> 8, 1843 >> 8}));
}

TEST(ConvertBank, AOneByteSampleIsItsTwoCodes) {
  // 70h: code 0 (+2, sample 32), then 7 at step 16 (+30, sample 512); the first output
  // comes from silence, the second lies at phase 14,710 between the two.
  Bank bank(make_pdx({"\x70"}));
  bank.convert(false);
  EXPECT_EQ(bank.words(100), (std::vector<int16_t>{32 * 15625 / 16540, 32 + 480 * 14710 / 16540}));
}

TEST(ConvertBank, EveryBlockIsDecodedLowHalfFirst) {
  // 1,024 bytes of 88h: 2,048 codes of -2 at step 16 hold the predictor at -2048
  // (sample -32768). Byte 1,024 is byte 0 of the second block, low half first:
  //   07h: 7 (+30) -> -2018 * 16 = -32288, then 0 at step 34 (+4) -> -32224
  //   70h: 0 (+2)  -> -2046 * 16 = -32736, then 7 at step 16 (+30) -> -32256
  // 2,050 codes give 2,169 outputs; output n stands at phase 15,625 n mod 16,540:
  //   n = 2,168 at 1,080 after sample 2,047 (-32768), n = 2,169 at 165 after 2,048.
  const std::pair<char, std::vector<int16_t>> cases[] = {
      {'\x07', {-32768 + 480 * 1080 / 16540, -32288 + 64 * 165 / 16540}},
      {'\x70', {-32768 + 32 * 1080 / 16540, -32736 + 480 * 165 / 16540}},
  };
  for (const auto& [last_byte, tail] : cases) {
    Bank bank(make_pdx({std::string(1024, '\x88') + last_byte}));
    bank.convert(false);
    std::vector<int16_t> out = bank.words(100);
    ASSERT_EQ(out.size(), 2169u);
    EXPECT_EQ(std::vector<int16_t>(out.end() - 2, out.end()), tail) << int(last_byte);
  }
}

TEST(ConvertBank, ALowCodeLowersThePredictor) {
  // Code 9 (bit 3: negative): d = 3 * 16 >> 3 = 6, predictor -6, sample -96; then
  // code 0 at step index 0: d = 16 >> 3 = 2, predictor -4, sample -64.
  Bank bank(make_pdx({std::string("\x09\x00", 2)}));
  bank.convert(false);
  // -96 * 15625 / 16540 = -90.7, truncated toward zero.
  EXPECT_EQ(bank.words(100).at(0), -90);
  EXPECT_EQ(bank.words(100).at(1), -96 + 32 * 14710 / 16540);
}

TEST(ConvertBank, AFallOfMoreThanHalfTheRangeIsInterpolatedStraight) {
  // Repeated 7h climbs to +2047 at the largest step; the low half Fh of the last byte
  // falls by 2,910 at once to -863: samples 32,752 and -13,808, 46,560 apart.
  std::string sample(40, '\x77');
  sample += '\x0F';
  Bank bank(make_pdx({sample}));
  bank.convert(false);
  std::vector<int16_t> out = bank.words(100);
  ASSERT_GE(out.size(), 3u);
  EXPECT_EQ(out[out.size() - 3], 2047 * 16);
  // The output after the top lies at phase 4,925 on the way down.
  EXPECT_EQ(out[out.size() - 2], 32752 - 46560 * 4925 / 16540);
  EXPECT_LT(out.back(), out[out.size() - 2]) << "the values keep falling";
}

TEST(ConvertBank, RepeatedCodesDriveThePredictorToItsLimits) {
  for (auto [byte, limit] : {std::pair{'\x77', int16_t(2047 * 16)}, std::pair{'\xFF', int16_t(-2048 * 16)}}) {
    Bank bank(make_pdx({std::string(200, byte)}));
    bank.convert(false);
    std::vector<int16_t> out = bank.words(100);
    ASSERT_GT(out.size(), 100u);
    EXPECT_EQ(out.back(), limit);
  }
}

struct SaturationCase {
  char climb;       // six codes of it run into a limit
  char way_back;    // each byte one code of each sign: the step index falls to 0
  int16_t lowest, highest;  // every output
  int16_t settled;  // the middle of the two values the predictor then takes in turn
};

class Saturation : public testing::TestWithParam<SaturationCase> {};

TEST_P(Saturation, HoldsAtTheLimitAndGoesOnFromThere) {
  // Six codes of 7 at steps 16, 34, 73, 157, 337, 724 would reach 2,511; the predictor
  // stops at 2,047 and the step index at 48. Then each byte takes back one step and
  // gives the next: -194 +176, -160 +145, ... -2 +2: 101 in all, so the predictor
  // settles at 2,047 - 101 = 1,946, going 1,944 and 1,946. Mirrored: -2,048 + 101 =
  // -1,947, going -1,945 and -1,947.
  const SaturationCase& c = GetParam();
  Bank bank(make_pdx({std::string(3, c.climb) + std::string(60, c.way_back)}));
  bank.convert(false);
  std::vector<int16_t> out = bank.words(100);
  ASSERT_GT(out.size(), 60u);
  for (int16_t value : out) {
    ASSERT_GE(value, c.lowest);
    ASSERT_LE(value, c.highest);
  }
  EXPECT_NEAR(out.back(), c.settled * 16, 16);
}

INSTANTIATE_TEST_SUITE_P(BothLimits, Saturation,
                         testing::Values(SaturationCase{'\x77', '\x08', 0, 2047 * 16, 1945},
                                         SaturationCase{'\xFF', '\x80', -2048 * 16, 0, -1946}));

TEST(ConvertBank, ResamplesTwoCodesPerByteToTheHigherRate) {
  // 1,000 bytes are 2,000 codes; at 16,540 / 15,625 that is about 2,117 outputs.
  Bank bank(make_pdx({std::string(1000, '\x08')}));
  bank.convert(false);
  size_t outputs = bank.words(100).size();
  EXPECT_NEAR(double(outputs), 2000.0 * 16540 / 15625, 3.0);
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
