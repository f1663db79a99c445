// The play-through count as the reference driver counts it, the end of a song, and
// the fade-out.
#include "machine/mxdrv/mxdrv_fixture.h"

namespace machine::mxdrv {
namespace {

class PlayThroughTest : public MxdrvTest {
 protected:
  void SetUp() override { boot(); }

  // Ticks (1-based) at which the count rose.
  std::vector<size_t> count_rises() const {
    std::vector<size_t> at;
    uint16_t count = 0;
    for (size_t i = 0; i < ticks_.size(); ++i) {
      for (; count < ticks_[i].loop_count; ++count) at.push_back(i + 1);
    }
    return at;
  }
  uint8_t end_flag() {
    Regs regs = call(0x0C02);
    return runtime::peek8(driver()->segment(), uint16_t(regs.bx + WORK_END_FLAG));
  }
  MdxBuilder song_;
};

TEST_F(PlayThroughTest, CountsWhenEveryLiveTrackHasLooped) {
  // A loops every 4 ticks (at 5, 9, 13, ...), B every 6 (at 7, 13, 19).
  song_.track(0).loop_point().note(0x30, 4).loop();
  song_.track(1).loop_point().note(0x30, 6).loop();
  run([&] {
    ASSERT_TRUE(load(song_.build()));
    record_ticks();
    play();
    run_ticks(20);
    EXPECT_EQ(call(0x1002).bx, 3);
    EXPECT_EQ(end_flag(), 0);
  });
  EXPECT_EQ(count_rises(), (std::vector<size_t>{7, 13, 19}));
}

TEST_F(PlayThroughTest, ATrackThatEndsLeavesTheCountToTheOthers) {
  // B loops at 3, 5, 7 ...; A ends at 5, which completes the pass B began at 3, and B
  // alone counts from then on, its loop at 5 included.
  song_.track(0).note(0x30, 4).end();
  song_.track(1).loop_point().note(0x30, 2).loop();
  play_ticks(song_, 9);
  EXPECT_EQ(count_rises(), (std::vector<size_t>{5, 5, 7, 9}));
}

TEST_F(PlayThroughTest, ASongThatEndsCountsOnceMoreAndSetsTheEndFlag) {
  song_.track(0).note(0x30, 4).end();
  song_.track(1).repeat_start(2).note(0x30, 1).repeat_end().end();
  run([&] {
    ASSERT_TRUE(load(song_.build()));
    record_ticks();
    play();
    run_ticks(10);
    EXPECT_EQ(ticks_.size(), 5u);  // nothing after the end
    EXPECT_GT(end_flag(), 0x60);
    EXPECT_EQ(call(0x1002).bx, 1);
    EXPECT_EQ(call(0x1000).bx, 0);
  });
  EXPECT_EQ(count_rises(), (std::vector<size_t>{5}));
  EXPECT_TRUE(driver()->sequencer().ended());
  // The last tick shows every part idle.
  for (int part = 0; part < PART_COUNT; ++part) EXPECT_EQ(ticks_.back().records[size_t(part)][0x0E], 0) << part;
}

TEST_F(PlayThroughTest, PlayingAgainStartsTheCountAndTheFlagAfresh) {
  song_.track(0).note(0x30, 2).end();
  run([&] {
    ASSERT_TRUE(load(song_.build()));
    record_ticks();
    play();
    run_ticks(3);
    EXPECT_GT(end_flag(), 0x60);
    play();
    EXPECT_EQ(end_flag(), 0);
    EXPECT_EQ(call(0x1002).bx, 0);
    run_ticks(3);
    EXPECT_EQ(call(0x1002).bx, 1);
  });
}

struct FadeCase {
  uint8_t fader_speed;
  size_t ticks_to_end;
};

class FadeOut : public PlayThroughTest, public testing::WithParamInterface<FadeCase> {};

TEST_P(FadeOut, RunsToTheEndAtTheFaderSpeed) {
  const FadeCase c = GetParam();
  song_.voice(1);
  song_.track(0).voice(1).at_volume(10).loop_point().note(0x30, 48).loop();
  run([&] {
    ASSERT_TRUE(load(song_.build()));
    Regs regs = call(0x0C02);
    // Bit 7 of the fader speed is not part of it.
    runtime::poke16(driver()->segment(), uint16_t(regs.bx + WORK_FADER_SPEED), uint16_t(c.fader_speed | 0x80));
    record_ticks();
    play();
    run_ticks(1);
    call(0x0AFF);
    EXPECT_TRUE(driver()->sequencer().fading());
    run_ticks(c.ticks_to_end + 10);
    EXPECT_GT(end_flag(), 0x60);
    // The loops it played (every 48 ticks from tick 49), and once more for the end.
    EXPECT_EQ(call(0x1002).bx, (ticks_.size() - 1) / 48 + 1);
  });
  // One level step every speed/2 + 2 ticks up to 62, and the step after ends the song.
  ASSERT_EQ(ticks_.size(), 1 + c.ticks_to_end);
  size_t step = c.fader_speed / 2 + 2;
  EXPECT_EQ(ticks_[step].records[0][0x07], 11);
  EXPECT_EQ(ticks_[step * 30].records[0][0x07], 10 + 30);
  EXPECT_EQ(ticks_.back().records[0][0x0E], 0);
  EXPECT_FALSE(driver()->sequencer().playing());
  EXPECT_FALSE(driver()->sequencer().fading());
}

INSTANTIATE_TEST_SUITE_P(Cases, FadeOut,
                         testing::Values(FadeCase{0, 63 * 2}, FadeCase{4, 63 * 4}, FadeCase{9, 63 * 6},
                                         FadeCase{10, 63 * 7}, FadeCase{127, 63 * 65}));

TEST_F(PlayThroughTest, ASongCanFadeItselfOut) {
  song_.track(0).fade_out(0).loop_point().note(0x30, 8).loop();
  play_ticks(song_, 200);
  // Read in the first tick, after that tick's fade step.
  EXPECT_EQ(ticks_.size(), 1 + 63u * 2);
  EXPECT_TRUE(driver()->sequencer().ended());
}

TEST_F(PlayThroughTest, TheAdpcmPartFallsSilentEarlyInTheFade) {
  song_.track(8).loop_point().note(1, 1).loop();
  run([&] {
    ASSERT_TRUE(load(song_.build()));
    record_ticks();
    play();
    call(0x0A00);  // speed 0: a level step every 2 ticks
    run_ticks(25);
  });
  EXPECT_EQ(ticks_[20].records[8][0x00] & 0x10, 0x10);  // level 10
  EXPECT_EQ(ticks_[21].records[8][0x01], 0x80);         // level 11: muted
}

}  // namespace
}  // namespace machine::mxdrv
