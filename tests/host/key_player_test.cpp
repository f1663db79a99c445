// The key script on the virtual clock: when each token comes and when the run stops.
#include <gtest/gtest.h>

#include "host/key_player.h"
#include "runtime/cpu.h"

namespace host {
namespace {

using machine::NS_PER_MS;

struct TimingCase {
  std::string script;
  uint32_t gap_ms, tail_ms;
  machine::Nanoseconds stop_ms;
};

class ScriptTimingTest : public testing::TestWithParam<TimingCase> {};

TEST_P(ScriptTimingTest, StopsATailAfterTheLastToken) {
  const TimingCase& c = GetParam();
  machine::Machine m({});
  KeyScriptPlayer player(m, parse_key_script(c.script), {c.gap_ms * NS_PER_MS, c.tail_ms * NS_PER_MS});
  machine::RunResult result = m.run_program(
      [] {
        for (;;) runtime::peek8(0, 0);
        return 0;
      },
      "");
  EXPECT_FALSE(result.ended);
  // The stop lands within the platform call that was under way.
  EXPECT_GE(m.clock().now_ns(), c.stop_ms * NS_PER_MS);
  EXPECT_LE(m.clock().now_ns(), c.stop_ms * NS_PER_MS + machine::PLATFORM_CALL_NS);
}

INSTANTIATE_TEST_SUITE_P(Cases, ScriptTimingTest,
                         testing::Values(TimingCase{"", 50, 500, 500},                  // the tail alone
                                         TimingCase{"A", 50, 500, 550},                 // one gap, then the tail
                                         TimingCase{"A B C", 20, 100, 160},             // a gap per token
                                         TimingCase{"A wait:200 B", 50, 500, 850},      // a wait adds its time
                                         TimingCase{"hold:GRPH:300 caps", 10, 0, 320},  // so does a hold
                                         TimingCase{"wait:5 A", 0, 0, 5}));

}  // namespace
}  // namespace host
