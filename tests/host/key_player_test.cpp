// The key script on the virtual clock: when each token comes and when the run stops.
#include <gtest/gtest.h>

#include "host/key_player.h"
#include "machine/core/bios_area.h"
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

TEST(ScriptLength, AScriptLongerThanTheClockCanCountIsRefusedBeforeItRuns) {
  machine::Machine m({});
  // 60,000 tokens of two days each (a day's wait and a day's gap) pass 2^62 ns.
  std::string script;
  for (int i = 0; i < 60000; ++i) script += "wait:86400000 ";
  std::vector<KeyToken> tokens = parse_key_script(script);
  machine::Nanoseconds day_ns = machine::Nanoseconds{SCRIPT_MS_MAX} * NS_PER_MS;
  EXPECT_THROW(KeyScriptPlayer(m, tokens, {day_ns, day_ns}), KeyScriptError);
  tokens.resize(20000);
  EXPECT_NO_THROW(KeyScriptPlayer(m, tokens, {day_ns, day_ns}));
}

struct SeenKey {
  machine::Nanoseconds at_ms;
  uint16_t word;
  friend bool operator==(const SeenKey&, const SeenKey&) = default;
};

std::ostream& operator<<(std::ostream& out, const SeenKey& key) {
  char word[8];
  std::snprintf(word, sizeof word, "%04X", key.word);
  return out << "{" << key.at_ms << " ms, " << word << "}";
}

// A program that polls the keyboard BIOS as the selector does, noting each key word
// with the time it came and the times the GRPH bit of the shift state rose and fell.
class KeysOnTheClock : public testing::Test {
 protected:
  void play(const std::string& script) {
    KeyScriptPlayer player(m, parse_key_script(script), {50 * NS_PER_MS, 100 * NS_PER_MS});
    m.run_program(
        [&] {
          bool grph = false;
          for (;;) {
            runtime::Regs regs;
            regs.set_ah(0x05);
            runtime::int86(0x18, regs);
            machine::Nanoseconds now_ms = m.clock().now_ns() / NS_PER_MS;
            if (regs.bh() != 0) keys.push_back({now_ms, regs.ax});
            bool held = runtime::peek8(0, machine::BIOS_SHIFT_STATE) & 0x08;
            if (held != grph) grph_changes_ms.push_back(now_ms);
            grph = held;
          }
          return 0;
        },
        "");
  }

  machine::Machine m{{}};
  std::vector<SeenKey> keys;
  std::vector<machine::Nanoseconds> grph_changes_ms;
};

TEST_F(KeysOnTheClock, EachTokenGivesTheBiosKeyWordAtItsTime) {
  play("A SHIFT+B CTRL+F1 SHIFT+F1 caps a kana KP5 kana hold:GRPH:100 ESC");
  EXPECT_EQ(keys, (std::vector<SeenKey>{{50, 0x1D61},
                                        {100, 0x2D42},
                                        {150, 0x9200},
                                        {200, 0x8200},
                                        {300, 0x1D41},
                                        {400, 0x4735},  // keypad digits ignore the locks
                                        {650, 0x001B}}));
  EXPECT_EQ(grph_changes_ms, (std::vector<machine::Nanoseconds>{500, 600}));
}

TEST_F(KeysOnTheClock, AHeldKeyWithAKeyWordPutsOneInTheBuffer) {
  play("hold:RETURN:300 hold:F4:200 hold:SHIFT:100");
  EXPECT_EQ(keys, (std::vector<SeenKey>{{50, 0x1C0D}, {400, 0x6500}}));
}

}  // namespace
}  // namespace host
