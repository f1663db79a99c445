// Whatever a song writes to the chip, in any order, it keeps producing samples: every
// register with every value, keys flipping, the LFO and noise running.
#include <cmath>

#include "opm_fixture.h"

namespace machine::sound {
namespace {

TEST_F(OpmTest, AnyRegisterWritesKeepTheChipSound) {
  uint32_t x = 2024;
  auto next = [&x] {
    x = x * 1103515245 + 12345;
    return uint8_t(x >> 16);
  };
  double energy = 0;
  for (int round = 0; round < 400; ++round) {
    for (int write = 0; write < 40; ++write) opm_.write(next(), next());
    opm_.write(0x08, uint8_t(next() | 0x78));
    std::vector<int16_t> out = render(0.002);
    energy += test_support::rms(left_channel(out)) + test_support::rms(right_channel(out));
  }
  EXPECT_TRUE(std::isfinite(energy));
  EXPECT_GT(energy, 0);
}

TEST_F(OpmTest, RegistersReadBackAsWritten) {
  opm_.write(0x28, 0x4A);
  opm_.write(0xE5, 0x3C);
  opm_.write(0x12, 0xC8);
  EXPECT_EQ(opm_.reg(0x28), 0x4A);
  EXPECT_EQ(opm_.reg(0xE5), 0x3C);
  EXPECT_EQ(opm_.reg(0x12), 0xC8);
}

TEST_F(OpmTest, ResetSilencesEverything) {
  one_carrier(0, 0x4A);
  render(0.01);
  opm_.reset();
  EXPECT_EQ(test_support::peak(left_channel(render(0.01))), 0);
}

}  // namespace
}  // namespace machine::sound
