// The held-key tempo control: the handler's cycle of four sampling ticks and one
// acting tick, the hook's vector and interrupt mask, and GRPH, f·4 and f·5 held while
// the selector runs on the machine's vertical sync.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/vsync.h"
#include "drivers/mxdrv.h"
#include "machine/core/pic.h"
#include "machine/pc98/keyboard.h"
#include "runtime/cpu.h"
#include "screens/now_playing.h"
#include "selector_session.h"

namespace app {
namespace {

constexpr uint8_t SCAN_F4 = 0x65;
constexpr uint8_t SCAN_F5 = 0x66;

// Keys held on one tick: '.' none, 'G' GRPH, '4' f·4, '5' f·5, 'B' f·4 and f·5,
// 'X' GRPH and f·4.
std::vector<uint8_t> held_keys(char tick) {
  switch (tick) {
    case 'G': return {machine::pc98::SCAN_GRPH};
    case '4': return {SCAN_F4};
    case '5': return {SCAN_F5};
    case 'B': return {SCAN_F4, SCAN_F5};
    case 'X': return {machine::pc98::SCAN_GRPH, SCAN_F4};
    default: return {};
  }
}

struct CycleCase {
  const char* name;
  int16_t start;
  // Five ticks a cycle, the fifth the acting one; cycles separated by spaces.
  const char* ticks;
  std::vector<int16_t> after_each_cycle;
};

class HandlerCycle : public testing::TestWithParam<CycleCase> {};

TEST_P(HandlerCycle, ActsOnTheFifthTickOnWhatTheFourBeforeSaw) {
  const CycleCase& c = GetParam();
  machine::Machine m{machine::MachineConfig{}};
  std::vector<int16_t> after_cycles;
  std::vector<int16_t> changed_on_sampling_ticks;
  test_support::run_on(m, [&] {
    drivers::mxdrv_version();
    drivers::mxdrv_work = drivers::mxdrv_work_area();
    drivers::mxdrv_set_work_word(drivers::MXDRV_WORK_TEMPO, uint16_t(c.start));
    // The ticks come from the test alone: no vertical sync is served meanwhile.
    runtime::cli();
    install_vsync_hook();
    int tick = 0;
    for (const char* t = c.ticks; *t; ++t) {
      if (*t == ' ') continue;
      std::vector<uint8_t> keys = held_keys(*t);
      for (uint8_t scan : keys) m.keyboard().key_down(scan);
      const int16_t before = int16_t(drivers::mxdrv_work_word(drivers::MXDRV_WORK_TEMPO));
      runtime::Regs regs;
      vsync_handler(regs);
      const int16_t after = int16_t(drivers::mxdrv_work_word(drivers::MXDRV_WORK_TEMPO));
      for (uint8_t scan : keys) m.keyboard().key_up(scan);
      if (++tick % 5 == 0) {
        after_cycles.push_back(after);
      } else if (after != before) {
        changed_on_sampling_ticks.push_back(after);
      }
    }
    remove_vsync_hook();
  });
  EXPECT_EQ(after_cycles, c.after_each_cycle) << c.ticks;
  EXPECT_EQ(changed_on_sampling_ticks, std::vector<int16_t>{}) << c.ticks;
}

INSTANTIATE_TEST_SUITE_P(
    Bitmaps, HandlerCycle,
    testing::Values(
        CycleCase{"GrphHeldBoostsOnceAndReleaseRestores", 100, "GGGGG GGGGG ..... .....", {150, 150, 100, 100}},
        CycleCase{"GrphOnOneSamplingTickBoostsThatCycle", 100, ".G... .....", {150, 100}},
        CycleCase{"GrphOnlyOnTheActingTickIsNotSeen", 100, "....G ....G", {100, 100}},
        CycleCase{"BoostStopsAtTwoHundredFiftyFive", 210, "GGGG. .....", {255, 210}},
        CycleCase{"BoostToTwoHundredFiftySixIsCut", 206, "G.... .....", {255, 206}},
        CycleCase{"BoostToTwoHundredFiftyFive", 205, "G.... .....", {255, 205}},
        CycleCase{"BoostFromBelowZero", -30, "GGGG. .....", {20, -30}},
        CycleCase{"FiveRaisesByOneEachCycle", 7, "5555. 5.... ..5..", {8, 9, 10}},
        CycleCase{"FourLowersByOneEachCycle", 7, "4444. ...4.", {6, 5}},
        CycleCase{"FiveStopsAtTwoHundredFiftyFive", 254, "5555. 5555.", {255, 255}},
        CycleCase{"FourStopsAtMinusTwoHundredFiftyFive", -254, "4444. 4444.", {-255, -255}},
        CycleCase{"FourWinsOverFive", 7, "BBBB. 5.4..", {6, 5}},
        CycleCase{"GrphWinsOverFourInItsCycle", 100, "XXXX. 4...4", {150, 99}},
        CycleCase{"GrphSeenAfterFourInTheSameCycle", 100, "4.G.. .....", {150, 100}},
        CycleCase{"ANewBoostSavesTheTempoAgain", 10, "G.... 4.... G.... .....", {60, 9, 59, 9}}),
    [](const auto& info) { return info.param.name; });

TEST(VsyncHook, TakesTheVectorAndIrqTwoForTheRunAndGivesTheVectorBack) {
  SelectorSession s;
  machine::Machine& m = s.boot();
  int old_handler_calls = 0;
  const machine::FarPtr old_vector = m.cpu().register_handler(0x0060, [&](runtime::Regs&) { ++old_handler_calls; });
  m.cpu().set_vector(VSYNC_VECTOR, old_vector);
  std::optional<machine::FarPtr> during;
  std::optional<uint8_t> mask_during;
  s.at_next([&] {
    during = m.cpu().vector(VSYNC_VECTOR);
    mask_during = m.pic().master_mask();
  });
  s.wait_ms(500).press("ESC");
  nlohmann::json end = s.run();

  ASSERT_TRUE(during);
  EXPECT_NE(*during, old_vector);
  EXPECT_TRUE(m.cpu().has_handler(*during));
  EXPECT_EQ(*mask_during & 0x04, 0);
  EXPECT_EQ(m.cpu().vector(VSYNC_VECTOR), old_vector);
  EXPECT_EQ(end["irq_mask"].get<int>() & 0x04, 0x04);
  EXPECT_EQ(old_handler_calls, 0);
}

// The tempo field as show_tempo draws the value.
std::string tempo_field_showing(int16_t value) {
  return drawn_alone([&] { screens::show_tempo(value); }, TEMPO_FIELD);
}

struct HoldCase {
  const char* name;
  int16_t start;
  const char* keys;  // the headless runner's key script
  std::vector<int16_t> words;
};

class HeldKeys : public testing::TestWithParam<HoldCase> {};

// The tempo word moves as the key script holds the keys, and the information line
// shows every value it takes.
TEST_P(HeldKeys, ChangeTheTempoWordAndTheFieldFollows) {
  const HoldCase& c = GetParam();
  SelectorSession s;
  s.boot();
  s.set_tempo_word(c.start);
  std::vector<SelectorSession::TempoStep> steps;
  s.trace_tempo(100, 3000, steps);
  s.run_script(std::string("wait:200 ") + c.keys + " wait:500 ESC");

  std::vector<int16_t> words;
  for (const auto& step : steps) words.push_back(step.word);
  EXPECT_EQ(words, c.words);
  for (const auto& step : steps) EXPECT_EQ(step.field, tempo_field_showing(step.word)) << step.word;
}

INSTANTIATE_TEST_SUITE_P(
    Script, HeldKeys,
    testing::Values(HoldCase{"GrphAt210", 210, "hold:GRPH:600", {210, 255, 210}},
                    HoldCase{"GrphAtMinus30", -30, "hold:GRPH:600", {-30, 20, -30}},
                    HoldCase{"GrphTappedWithinOneCycle", 40, "hold:GRPH:40", {40, 90, 40}},
                    HoldCase{"F5At255Stays", 255, "hold:F5:600", {255}},
                    HoldCase{"F4AtMinus255Stays", -255, "hold:F4:600", {-255}}),
    [](const auto& info) { return info.param.name; });

// One step in every cycle of five frames (56.42 Hz) for as long as the key is held.
TEST(HeldKeysStepByStep, FiveRaisesAndFourLowersOncePerCycle) {
  struct Case {
    const char* keys;
    int step;
  };
  for (Case c : {Case{"hold:F5:1000", 1}, Case{"hold:F4:1000", -1}}) {
    SelectorSession s;
    s.boot();
    std::vector<SelectorSession::TempoStep> steps;
    s.trace_tempo(100, 3000, steps);
    s.run_script(std::string("wait:200 ") + c.keys + " wait:500 ESC");
    for (size_t i = 0; i < steps.size(); ++i) EXPECT_EQ(steps[i].word, c.step * int(i)) << c.keys;
    // 1,000 ms are 56.4 frames, 11.3 cycles.
    EXPECT_GE(steps.size(), 12u) << c.keys;
    EXPECT_LE(steps.size(), 13u) << c.keys;
  }
}

TEST(HeldKeysTogether, FourWithFiveLowers) {
  SelectorSession s;
  machine::Machine& m = s.boot();
  s.set_tempo_word(20);
  s.at(300, [&] {
    m.keyboard().key_down(SCAN_F4);
    m.keyboard().key_down(SCAN_F5);
  });
  s.at(800, [&] {
    m.keyboard().key_up(SCAN_F5);
    m.keyboard().key_up(SCAN_F4);
  });
  std::vector<SelectorSession::TempoStep> steps;
  s.trace_tempo(100, 1500, steps);
  s.wait_ms(1200).press("ESC");
  s.run();

  ASSERT_GE(steps.size(), 5u);
  for (size_t i = 0; i < steps.size(); ++i) EXPECT_EQ(steps[i].word, 20 - int(i));
}

}  // namespace
}  // namespace app
