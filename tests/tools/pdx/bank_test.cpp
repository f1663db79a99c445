// The bank file's table, the kit text and the drum sounds as samples.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "mml/error.h"
#include "pdx/bank.h"
#include "pdx/dsp.h"

namespace pdx {
namespace {

// Reads four bytes, highest first; at + 3 must lie inside the vector. The casts come before the
// shifts because a byte of 80h or more shifted by 24 would not fit a signed int.
uint32_t be32(const std::vector<uint8_t>& bytes, size_t at) {
  return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
}

// Entry k has its offset at 8k and its length at 8k + 4, so the table takes 96 * 8 = 768 bytes.
// The data follows without gaps: 768, then 768 + 3 = 771, then 771 + 300 = 1071.
TEST(BankFile, HasATableOf96OffsetsAndLengthsThenTheDataInEntryOrder) {
  BankData data;
  data[0] = {1, 2, 3};
  data[45] = std::vector<uint8_t>(300, 0x77);
  data[95] = {9};
  std::vector<uint8_t> bank = pdx_bytes(data);
  ASSERT_EQ(bank.size(), 768u + 3 + 300 + 1);
  EXPECT_EQ(be32(bank, 0), 768u);
  EXPECT_EQ(be32(bank, 4), 3u);
  EXPECT_EQ(be32(bank, 45 * 8), 771u);
  EXPECT_EQ(be32(bank, 45 * 8 + 4), 300u);
  EXPECT_EQ(be32(bank, 95 * 8), 1071u);
  EXPECT_EQ(be32(bank, 95 * 8 + 4), 1u);
  // Empty entries next to used ones and in between hold zero for both fields, not the running
  // offset.
  for (size_t k : {1u, 44u, 46u, 94u}) {
    EXPECT_EQ(be32(bank, k * 8), 0u) << k;
    EXPECT_EQ(be32(bank, k * 8 + 4), 0u) << k;
  }
  EXPECT_EQ(std::vector<uint8_t>(bank.begin() + 768, bank.begin() + 771), data[0]);
  EXPECT_EQ(bank[771 + 299], 0x77);
  EXPECT_EQ(bank.back(), 9);
}

// The text also tries a comment line, a blank line, a leading space and a comment behind the
// settings. A setting that is not given keeps the default of its sound.
TEST(Kit, EntriesTakeTheirSoundsDefaultsAndSettings) {
  Kit kit = parse_kit("; a kit\n45 kick\n\n 54 hat decay=150 length=600 ; open\n", "k.kit");
  ASSERT_TRUE(kit[45]);
  EXPECT_EQ(kit[45]->kind, DrumKind::KICK);
  EXPECT_EQ(kit[45]->params.pitch_hz, default_params(DrumKind::KICK).pitch_hz);
  ASSERT_TRUE(kit[54]);
  EXPECT_EQ(kit[54]->kind, DrumKind::HAT);
  EXPECT_EQ(kit[54]->params.decay_ms, 150);
  EXPECT_EQ(kit[54]->params.length_ms, 600);
  EXPECT_EQ(std::count_if(kit.begin(), kit.end(), [](auto& e) { return e.has_value(); }), 2);
}

struct BadKit {
  const char* text;
  int line, column;
  const char* message;
};

// ADD_FAILURE lets the loop go on to the remaining cases, where FAIL would leave the test. A bad
// value is reported at the value, so decay=0 gives column 14, and an unknown setting at its name,
// column 8. In "pitch 3" the fault is the space itself: the = must follow the name directly.
TEST(Kit, FaultsAreReportedWhereTheyAre) {
  for (const BadKit& c : {BadKit{"96 kick", 1, 1, "the entry must be 0 to 95"},
                          BadKit{"1 kick\n1 snare", 2, 1, "given twice"},
                          BadKit{"1 kik", 1, 3, "unknown sound 'kik'"},
                          BadKit{"1 kick decay=0", 1, 14, "decay must be 1 to 5000"},
                          BadKit{"1 kick pich=3", 1, 8, "unknown setting pich"},
                          BadKit{"1 kick pitch 3", 1, 13, "expected ="},
                          BadKit{"kick", 1, 1, "expected a number"}}) {
    try {
      parse_kit(c.text, "k.kit");
      ADD_FAILURE() << c.text;
    } catch (const mml::MmlError& error) {
      EXPECT_EQ(error.at().line, c.line) << error.what();
      EXPECT_EQ(error.at().column, c.column) << error.what();
      EXPECT_NE(error.message().find(c.message), std::string::npos) << error.what();
    }
  }
}

// The peak may miss the level by one step for rounding. Energy is the sum of squared samples, and
// the last tenth must have less than a twentieth of the first tenth's.
TEST(Drums, EverySoundPeaksAtItsLevelAndEndsInSilence) {
  for (DrumKind kind : {DrumKind::KICK, DrumKind::SNARE, DrumKind::HAT, DrumKind::TOM, DrumKind::CLAP, DrumKind::RIM,
                        DrumKind::COWBELL, DrumKind::CRASH}) {
    DrumParams params = default_params(kind);
    std::vector<int16_t> wave = synthesize(kind, params);
    ASSERT_EQ(wave.size(), size_t(samples_for_ms(params.length_ms)));
    int peak = 0;
    for (int16_t s : wave) peak = std::max(peak, std::abs(int(s)));
    EXPECT_NEAR(peak, 32767 * params.level_percent / 100, 1) << int(kind);
    EXPECT_EQ(wave.back(), 0) << int(kind);
    // The level falls: the last tenth is far quieter than the first.
    auto energy = [&](size_t from, size_t to) {
      double sum = 0;
      for (size_t i = from; i < to; ++i) sum += double(wave[i]) * wave[i];
      return sum;
    };
    size_t tenth = wave.size() / 10;
    EXPECT_LT(energy(wave.size() - tenth, wave.size()), energy(0, tenth) / 20) << int(kind);
  }
}

TEST(Drums, TheKickFallsInPitch) {
  // Zero crossings in the first and the last 40 ms of the body.
  DrumParams params = default_params(DrumKind::KICK);
  // Zero crossings tell the pitch only of a tonal wave, so the tone share is set to its full 100
  // percent before the kick is made.
  params.tone_percent = 100;
  std::vector<int16_t> wave = synthesize(DrumKind::KICK, params);
  auto crossings = [&](size_t from) {
    int count = 0;
    // Counts changes of sign between neighbours, with zero taken as positive. The window of the
    // second call ends at 240 ms, so the default kick must be at least that long or the index
    // leaves the wave.
    for (size_t i = from + 1; i < from + size_t(samples_for_ms(40)); ++i) count += (wave[i - 1] < 0) != (wave[i] < 0);
    return count;
  };
  // The start must cross more than one and a half times as often. The division is whole: 5 late
  // crossings give a bound of 7, so 8 early ones are needed.
  EXPECT_GT(crossings(0), crossings(size_t(samples_for_ms(200))) * 3 / 2);
}

}  // namespace
}  // namespace pdx
