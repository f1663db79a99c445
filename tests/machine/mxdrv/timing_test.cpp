// The tick: Timer B on the virtual clock, the song's tempo and the tempo word, and
// ticks only while the program lets interrupts in.
#include "machine/mxdrv/mxdrv_fixture.h"

namespace machine::mxdrv {
namespace {

class TimingTest : public MxdrvTest {
 protected:
  void SetUp() override { boot(); }

  void set_tempo_word(int16_t word) {
    Regs regs = call(0x0C02);
    runtime::poke16(driver()->segment(), uint16_t(regs.bx + WORK_TEMPO), uint16_t(word));
  }
  // Time between recorded ticks i and i + 1 (0-based).
  Nanoseconds period(size_t i) const { return ticks_[i + 1].time_ns - ticks_[i].time_ns; }
};

struct TempoCase {
  int song_timer_b;  // -1: the song sets none
  int16_t tempo_word;
  Nanoseconds period_ns;
};

class TickRate : public TimingTest, public testing::WithParamInterface<TempoCase> {};

TEST_P(TickRate, FollowsTheSongsTimerBPlusTheTempoWord) {
  const TempoCase c = GetParam();
  MdxBuilder song;
  if (c.song_timer_b >= 0) song.track(0).tempo(uint8_t(c.song_timer_b));
  song.track(0).loop_point().note(0x30, 48).loop();
  run([&] {
    ASSERT_TRUE(load(song.build()));
    record_ticks();
    set_tempo_word(c.tempo_word);
    play();
    run_ticks(12);
  });
  ASSERT_EQ(ticks_.size(), 12u);
  // The first tick reads the song's tempo: from the second period on it counts.
  for (size_t i = 1; i + 1 < ticks_.size(); ++i) EXPECT_EQ(period(i), c.period_ns) << i;
  // The OPM is told the same: Timer B, loaded with its IRQ on.
  EXPECT_EQ(timer_b_period_ns(driver()->opm().value(OPM_TIMER_B)), c.period_ns);
  EXPECT_EQ(driver()->opm().value(OPM_TIMER_CONTROL), OPM_TIMER_B_RUN);
}

INSTANTIATE_TEST_SUITE_P(Cases, TickRate,
                         testing::Values(TempoCase{-1, 0, 14'336'000},      // Timer B 200: 69.75 ticks/s
                                         TempoCase{216, 0, 10'240'000},     // t120
                                         TempoCase{200, 20, 9'216'000},     // 220
                                         TempoCase{200, -56, 28'672'000},   // 144
                                         TempoCase{200, 255, 256'000},      // kept at 255
                                         TempoCase{200, -255, 65'536'000},  // kept at 0
                                         TempoCase{0, 255, 256'000}));

TEST_F(TimingTest, TimerB200GivesAbout69Point75TicksASecond) {
  MdxBuilder song;
  song.track(0).loop_point().note(0x30, 48).loop();
  run([&] {
    ASSERT_TRUE(load(song.build()));
    record_ticks();
    play();
    run_for(4 * NS_PER_S);
  });
  EXPECT_EQ(ticks_.size(), 279u);  // 4 s × 69.75
}

TEST_F(TimingTest, AChangedTempoWordCountsFromTheNextTick) {
  MdxBuilder song;
  song.track(0).loop_point().note(0x30, 48).loop();
  run([&] {
    ASSERT_TRUE(load(song.build()));
    record_ticks();
    play();
    run_ticks(3);
    set_tempo_word(56);  // Timer B 256 - 0 ... 200 + 56 = 256 -> 255
    run_ticks(3);
  });
  EXPECT_EQ(period(1), 14'336'000u);
  // The word changed between ticks 3 and 4: tick 4 reads it, the period after has it.
  EXPECT_EQ(period(2), 14'336'000u);
  EXPECT_EQ(period(3), 256'000u);
  EXPECT_EQ(period(4), 256'000u);
}

TEST_F(TimingTest, TicksWaitWhileInterruptsAreDisabledAndStopWithTheSong) {
  MdxBuilder song;
  song.track(0).loop_point().note(0x30, 48).loop();
  run([&] {
    ASSERT_TRUE(load(song.build()));
    record_ticks();
    play();
    runtime::cli();
    run_for(NS_PER_S);
    EXPECT_EQ(ticks_.size(), 0u);
    runtime::sti();
    // The overflows while held off are one pending request: one tick.
    EXPECT_EQ(ticks_.size(), 1u);
    run_ticks(2);
    EXPECT_EQ(ticks_.size(), 3u);
    call(0x0500);
    run_for(NS_PER_S);
    EXPECT_EQ(ticks_.size(), 3u);
  });
}

}  // namespace
}  // namespace machine::mxdrv
