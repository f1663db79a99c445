// The part records as the meters read them, and the tick hook chain.
#include "machine/mxdrv/mxdrv_fixture.h"

namespace machine::mxdrv {
namespace {

// Checks the part records as the tick hook saw them, one set per tick. A test builds its song in
// song_, plays it for a fixed number of ticks and then looks back at single bytes, so a change is
// pinned to the tick in which it first shows.
class RecordsTest : public MxdrvTest {
 protected:
  void SetUp() override { boot(); }
  // Ticks count from 1 here, as in the comments below, while parts and offsets count from 0. A
  // tick that was never recorded makes at() throw instead of reading past the end.
  uint8_t record(size_t tick, int part, int offset) const {
    return ticks_.at(tick - 1).records[size_t(part)][size_t(offset)];
  }
  MdxBuilder song_;
};

TEST_F(RecordsTest, KeyOnAndOffVolumePanAndNote) {
  song_.voice(1);
  // The first note takes ticks 1 to 8, the second 9 and 10, the rest 11 to 14, and the end is read
  // in tick 15, the last one played.
  song_.track(0).voice(1).pan(1).at_volume(20).gate(4).note(0x36, 8).pan(2).volume(15).note(0x37, 2).rest(4).end();
  play_ticks(song_, 15);
  // Tick 1: the key on.
  EXPECT_EQ(record(1, 0, 0x00) & 0x10, 0x10);
  EXPECT_EQ(record(1, 0, 0x01), 0x01);
  // The record has left in bit 7 and right in bit 6, the other way round from the OPM's channel
  // control register, where pan 1 sets 0x40.
  EXPECT_EQ(record(1, 0, 0x05), 0x80);  // left only
  EXPECT_EQ(record(1, 0, 0x07), 20);
  EXPECT_EQ(record(1, 0, 0x0E), 0x03);
  EXPECT_EQ(record(1, 0, 0x15), 0x36);
  // Tick 2: still sounding, no new key on.
  EXPECT_EQ(record(2, 0, 0x00) & 0x10, 0);
  EXPECT_EQ(record(2, 0, 0x01), 0x01);
  // q4 of 8 ticks: keyed off at tick 5, the part still plays.
  EXPECT_EQ(record(5, 0, 0x01), 0x00);
  EXPECT_EQ(record(5, 0, 0x0E), 0x03);
  // Tick 9: the next note, right only, v15.
  EXPECT_EQ(record(9, 0, 0x00) & 0x10, 0x10);
  EXPECT_EQ(record(9, 0, 0x05), 0x40);
  // The byte is an attenuation, so v15 as 2 is louder than the @v20 before it.
  EXPECT_EQ(record(9, 0, 0x07), 2);
  EXPECT_EQ(record(9, 0, 0x15), 0x37);
  // The rest (ticks 11-14), then the end: idle.
  EXPECT_EQ(record(11, 0, 0x01), 0x00);
  EXPECT_EQ(record(14, 0, 0x0E), 0x03);
  EXPECT_EQ(record(15, 0, 0x0E), 0x00);
  // A track that has ended reads the same as a part that never had one: 0x80 here and 0 at 0x0E.
  EXPECT_EQ(record(15, 0, 0x01), 0x80);
}

TEST_F(RecordsTest, BothSidesByDefaultAndPartsWithoutATrackAreUnused) {
  song_.voice(1);
  song_.track(0).voice(1).loop_point().note(0x30, 4).loop();
  play_ticks(song_, 1);
  EXPECT_EQ(record(1, 0, 0x05), 0xC0);
  EXPECT_EQ(record(1, 0, 0x07), 21);  // v8
  for (int part = 1; part < PART_COUNT; ++part) {
    EXPECT_EQ(record(1, part, 0x01), 0x80) << part;
    EXPECT_EQ(record(1, part, 0x0E), 0x00) << part;
  }
}

// A step in the v form moves to the neighbouring v value, so v3 made louder gives 32, while in the
// @v form it moves the level by 1, from 50 to 51. Both stop at their limits: v15 stays at 2, v0 at
// 42, @v0 at 0 and @v127 at 127.
TEST_F(RecordsTest, VolumeStepsInBothForms) {
  song_.voice(1);
  MdxTrack& a = song_.track(0).voice(1);
  a.volume(15).louder().note(0x30, 1).volume(0).quieter().note(0x30, 1).volume(3).louder().note(0x30, 1);
  a.at_volume(0).louder().note(0x30, 1).at_volume(127).quieter().note(0x30, 1).at_volume(50).quieter().note(0x30, 1);
  // The looping rest keeps the track alive after its six one-tick notes, one for each level read
  // below.
  a.loop_point().rest(8).loop();
  play_ticks(song_, 6);
  std::vector<uint8_t> levels;
  for (size_t tick = 1; tick <= 6; ++tick) levels.push_back(record(tick, 0, 0x07));
  EXPECT_EQ(levels, (std::vector<uint8_t>{2, 42, 32, 0, 127, 51}));
}

TEST_F(RecordsTest, AMutedPcmPartShowsAsUnused) {
  song_.track(8).loop_point().note(5, 2).loop();
  run([&] {
    ASSERT_TRUE(load(song_.build()));
    record_ticks();
    play();
    run_ticks(1);
    uint16_t ds = runtime::program_segments().data;
    std::array<uint8_t, 32> block{};
    // Byte 7 is the only one set in the 32-byte block, and part 8 is the part that must fall
    // silent.
    block[7] = 0x01;
    // The driver is handed the block as DS:BX, so it has to lie in the program's data segment and
    // not on the C++ stack.
    runtime::copy_in({ds, 0x8000}, block.data(), 32);
    Regs regs;
    regs.ds = ds;
    regs.bx = 0x8000;
    call(0x0C01, regs);
    run_ticks(2);
  });
  EXPECT_EQ(record(1, 8, 0x01), 0x01);
  EXPECT_EQ(record(1, 8, 0x15), 5);
  EXPECT_EQ(record(3, 8, 0x01), 0x80);
  // The two-tick note comes round again in tick 3, so without the mute this bit would be set here.
  EXPECT_EQ(record(3, 8, 0x00) & 0x10, 0);
  EXPECT_EQ(record(3, 8, 0x0E), 0);
}

TEST_F(RecordsTest, TheHookIsCalledOncePerTickWithTheRecordsAndTheirSize) {
  song_.track(0).loop_point().note(0x30, 4).loop();
  play_ticks(song_, 5);
  ASSERT_EQ(ticks_.size(), 5u);
  for (const TickSeen& tick : ticks_) {
    EXPECT_EQ(tick.regs.ss, driver()->segment());
    EXPECT_EQ(tick.regs.bp, RECORDS_OFFSET);
    EXPECT_EQ(tick.regs.dx, RECORD_BYTES);
  }
  // The song has no tempo command, so this is the period of the starting Timer B value, 200.
  EXPECT_EQ(ticks_[1].time_ns - ticks_[0].time_ns, timer_b_period_ns(200));
}

TEST_F(RecordsTest, HooksChainAndCanBeSuspended) {
  song_.track(0).loop_point().note(0x30, 4).loop();
  std::vector<char> order;
  run([&] {
    ASSERT_TRUE(load(song_.build()));
    Regs regs = call(0x0E00);
    FarPtr driver_hook{regs.ds, regs.bx};
    EXPECT_EQ(driver_hook.seg, driver()->segment());
    EXPECT_EQ(driver()->state_json()["hook_owner"], "driver");
    // Two programs' hooks, each passing on to the one it found.
    auto install = [&](char name) {
      Regs current = call(0x0E00);
      FarPtr previous{current.ds, current.bx};
      // The handler keeps its own copy of the hook it found, but refers to order, which therefore
      // has to outlive the ticks run below.
      FarPtr hook = runtime::install_handler([&order, name, previous](Regs& r) {
        order.push_back(name);
        runtime::far_call(previous, r);
      });
      Regs set;
      set.ds = hook.seg;
      set.bx = hook.off;
      call(0x0E01, set);
      return previous;
    };
    install('a');
    // This is a's handler, the one b found, and putting it back later is what unhooks b.
    FarPtr under_b = install('b');
    EXPECT_EQ(driver()->state_json()["hook_owner"], "program");
    play();
    run_for(3 * timer_b_period_ns(200));
    // The hook installed last runs first and passes the call down, so three ticks give three pairs
    // of b and a.
    EXPECT_EQ(order, (std::vector<char>{'b', 'a', 'b', 'a', 'b', 'a'}));
    call(0x0E03);
    run_for(3 * timer_b_period_ns(200));
    // The song's time goes on for three more periods, but a suspended chain adds nothing to the
    // six calls. One tick after resuming adds a pair, which makes eight.
    EXPECT_EQ(order.size(), 6u);
    EXPECT_TRUE(driver()->state_json()["hook_suspended"]);
    call(0x0E02);
    run_for(timer_b_period_ns(200));
    EXPECT_EQ(order.size(), 8u);
    // Taking b out again: a alone.
    Regs set;
    set.ds = under_b.seg;
    set.bx = under_b.off;
    call(0x0E01, set);
    run_for(timer_b_period_ns(200));
    EXPECT_EQ(order.size(), 9u);
    EXPECT_EQ(order.back(), 'a');
  });
}

}  // namespace
}  // namespace machine::mxdrv
