// The command line: the first character decides, L and P read their digits with their
// limits, a later option wins, everything else is ignored.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/options.h"

namespace app {
namespace {

struct OptionCase {
  std::vector<std::string> args;
  uint8_t loop_count;
  bool no_zindo;
  bool pcm16_limited;
  uint8_t pcm16_count;
};

class OptionParsing : public testing::TestWithParam<OptionCase> {};

TEST_P(OptionParsing, GivesTheSettingsOfTheCommandLine) {
  const OptionCase& c = GetParam();
  std::vector<const char*> argv{"HERVO"};
  for (const std::string& arg : c.args) argv.push_back(arg.c_str());
  Options options;
  parse_options(int(argv.size()), argv.data(), options);
  EXPECT_EQ(options.loop_count, c.loop_count);
  EXPECT_EQ(options.no_zindo, c.no_zindo);
  EXPECT_EQ(options.pcm16_limited, c.pcm16_limited);
  EXPECT_EQ(options.pcm16_count, c.pcm16_count);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OptionParsing,
    testing::Values(OptionCase{{}, 1, false, false, 0},            // no arguments
                    OptionCase{{"L200"}, 127, false, false, 0},    // limited to 127
                    OptionCase{{"L0"}, 0, false, false, 0},        //
                    OptionCase{{"l12abc"}, 12, false, false, 0},   // stops at the first non-digit
                    OptionCase{{"L"}, 1, false, false, 0},         // a lone L is ignored
                    OptionCase{{"Lx5"}, 1, false, false, 0},       //
                    OptionCase{{"-L5"}, 1, false, false, 0},       // no dashes
                    OptionCase{{"L1234"}, 123, false, false, 0},   // at most three digits
                    OptionCase{{"L3", "L7"}, 7, false, false, 0},  // the later wins
                    OptionCase{{"P96"}, 1, false, true, 95},       // limited to 95
                    OptionCase{{"P0"}, 1, false, true, 0},         // every sample 8-bit
                    OptionCase{{"P"}, 1, false, false, 0},         // a lone P changes nothing
                    OptionCase{{"p123"}, 1, false, true, 12},      // at most two digits
                    OptionCase{{"nonsense"}, 1, true, false, 0},   // N: anything after is ignored
                    OptionCase{{"X1", "/N", "L9"}, 9, false, false, 0}));

}  // namespace
}  // namespace app
