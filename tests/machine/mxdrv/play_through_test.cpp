// The play-through count as the reference driver counts it, the end of a song, and
// the fade-out.
#include <algorithm>
#include <map>

#include "machine/mxdrv/mxdrv_fixture.h"

namespace machine::mxdrv {
namespace {

using test_support::NOTE_O4_A;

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

struct HeldEndCase {
  const char* name;
  bool tied;
  std::vector<std::pair<size_t, bool>> key_events;
};

class HeldEnd : public PlayThroughTest, public testing::WithParamInterface<HeldEndCase> {};

// The end keys nothing off and leaves the levels as they are: a tied last note sounds
// on; Timer B goes to 0 and nothing is sequenced after the end.
TEST_P(HeldEnd, TheLastTracksEndLeavesTheNoteAsItIs) {
  const HeldEndCase& c = GetParam();
  song_.sine_voice(1);
  MdxTrack& track = song_.track(0).voice(1).volume(15);
  if (c.tied) track.legato();
  track.note(NOTE_O4_A, 48).end();
  run([&] {
    ASSERT_TRUE(load(song_.build()));
    record_ticks();
    play();
    run_ticks(60);
  });
  ASSERT_EQ(ticks_.size(), 49u);
  EXPECT_TRUE(driver()->sequencer().ended());
  EXPECT_EQ(key_events(0), c.key_events);
  EXPECT_EQ(writes_to(OPM_TOTAL_LEVEL + 24), (std::vector<std::pair<size_t, uint8_t>>{{1, 2}}));
  EXPECT_EQ(writes_to(OPM_TIMER_B).back(), (std::pair<size_t, uint8_t>{49, 0}));
  EXPECT_EQ(driver()->opm().value(OPM_TIMER_B), 0);
  size_t writes = opm_writes_.size();
  run([&] {
    run_for(NS_PER_S);
    EXPECT_EQ(opm_writes_.size(), writes);
    call(0x0500);  // the stop keys it off
  });
  EXPECT_TRUE(std::any_of(opm_writes_.begin() + long(writes), opm_writes_.end(),
                          [](const OpmWriteSeen& w) { return w.reg == OPM_KEY_ON && w.value == 0; }));
}

INSTANTIATE_TEST_SUITE_P(Cases, HeldEnd,
                         testing::Values(HeldEndCase{"tied", true, {{1, true}}},
                                         HeldEndCase{"q8", false, {{1, true}, {49, false}}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayThroughTest, ATrackThatEndsRestsOnAndKeysItsTiedNoteOff128TicksLater) {
  song_.voice(1);
  song_.track(0).voice(1).legato().note(NOTE_O4_A, 8).end();  // ends in tick 9
  song_.track(1).voice(1).note(0x30, 200).end();
  play_ticks(song_, 150);
  EXPECT_EQ(key_events(0), (std::vector<std::pair<size_t, bool>>{{1, true}, {9 + 128, false}}));
  EXPECT_FALSE(driver()->sequencer().ended());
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

// E7 01 0A in tick 1: a step every 7 ticks, so level 1 in tick 8, 11 in 78, 62 in 435,
// and in tick 442 the end: every carrier at TL 127, nothing keyed off.
TEST_F(PlayThroughTest, AFadeAtSpeed10EndsInTick442) {
  song_.sine_voice(1);
  song_.track(0).fade_out(10).voice(1).volume(15).legato().note(NOTE_O4_A, 250).legato().note(NOTE_O4_A, 250).end();
  run([&] {
    ASSERT_TRUE(load(song_.build()));
    record_ticks();
    play();
    run_ticks(460);
    EXPECT_GT(end_flag(), 0x60);
  });
  ASSERT_EQ(ticks_.size(), 442u);
  std::map<size_t, uint8_t> levels;
  for (auto [tick, value] : writes_to(OPM_TOTAL_LEVEL + 24)) levels[tick] = value;
  EXPECT_EQ(levels.size(), 64u);
  EXPECT_EQ(levels[1], 2);
  EXPECT_FALSE(levels.contains(7));
  EXPECT_EQ(levels[8], 3);
  EXPECT_EQ(levels[15], 4);
  EXPECT_EQ(levels[78], 13);
  EXPECT_EQ(levels[435], 64);
  EXPECT_EQ(levels[442], 127);
  EXPECT_EQ(key_events(0), (std::vector<std::pair<size_t, bool>>{{1, true}}));
  EXPECT_EQ(ticks_[434].records[0][0x07], 64);
  EXPECT_TRUE(driver()->sequencer().faded_out());
  EXPECT_FALSE(driver()->sequencer().fading());
}

TEST_F(PlayThroughTest, AFadeCallWhileFadingRestartsTheCountdownAndKeepsTheLevel) {
  song_.voice(1);
  song_.track(0).voice(1).at_volume(0).note(NOTE_O4_A, 250).end();
  run([&] {
    ASSERT_TRUE(load(song_.build()));
    record_ticks();
    play();
    call(0x0A00);  // a step every 2 ticks: level 5 in tick 10
    run_ticks(11);
    call(0x0A0A);  // from tick 12 a step every 7 ticks
    run_ticks(10);
  });
  std::vector<uint8_t> levels;
  for (size_t tick = 10; tick <= 19; ++tick) levels.push_back(ticks_[tick - 1].records[0][0x07]);
  EXPECT_EQ(levels, (std::vector<uint8_t>{5, 5, 5, 5, 5, 5, 5, 5, 6, 6}));
}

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

namespace machine::mxdrv {
namespace {

class PlayEvents : public MxdrvTest {
 protected:
  void SetUp() override { boot(); }

  // Plays the song and hears the driver's play events; `on_pass` runs at each pass.
  void hear(const MdxBuilder& song, const std::function<void()>& on_pass = {}) {
    run([&] {
      ASSERT_TRUE(load(song.build()));
      record_ticks();
      driver()->add_play_listener([&](const PlayEvent& e) {
        heard_.push_back(e);
        if (e.kind == PlayEvent::PASSED && on_pass) on_pass();
      });
      play();
      run_ticks(200);
    });
  }
  // The events after the start, as (kind, tick), each checked to carry its tick's time.
  std::vector<std::pair<PlayEvent::Kind, size_t>> after_start() const {
    std::vector<std::pair<PlayEvent::Kind, size_t>> events;
    EXPECT_FALSE(heard_.empty());
    if (heard_.empty()) return events;
    EXPECT_EQ(heard_[0].kind, PlayEvent::STARTED);
    for (size_t i = 1; i < heard_.size(); ++i) {
      auto tick = std::find_if(ticks_.begin(), ticks_.end(), [&](const TickSeen& t) { return t.time_ns == heard_[i].time_ns; });
      EXPECT_NE(tick, ticks_.end()) << "event " << i << " came from no tick";
      events.emplace_back(heard_[i].kind, size_t(tick - ticks_.begin()) + 1);
    }
    return events;
  }

  std::vector<PlayEvent> heard_;
};

TEST_F(PlayEvents, ASongThatEndsByItselfIsHeardEndingInItsLastTick) {
  MdxBuilder song;
  song.track(0).note(0x30, 4).end();
  hear(song);
  EXPECT_EQ(after_start(), (std::vector<std::pair<PlayEvent::Kind, size_t>>{{PlayEvent::ENDED, 5}}));
}

// A pass every 4 ticks (5, 9, ...); the fade called in tick 9 steps every 2 ticks and
// ends the song in tick 9 + 63 x 2, with no pass told after it.
TEST_F(PlayEvents, EachPassAndTheFadesEndAreHeardFromTheirTicks) {
  MdxBuilder song;
  song.track(0).loop_point().note(0x30, 4).loop();
  hear(song, [this] {
    if (driver()->sequencer().loop_count() == 2) driver()->fade(0);
  });
  std::vector<std::pair<PlayEvent::Kind, size_t>> expected;
  for (size_t tick = 5; tick < 135; tick += 4) expected.emplace_back(PlayEvent::PASSED, tick);
  expected.emplace_back(PlayEvent::FADED_OUT, 135);
  EXPECT_EQ(after_start(), expected);
}

}  // namespace
}  // namespace machine::mxdrv
