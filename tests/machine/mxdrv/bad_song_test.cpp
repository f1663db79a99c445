// Whatever a loaded song does at play time, the machine goes on: the track that cannot
// go on ends, the others play on.
#include "machine/mxdrv/mxdrv_fixture.h"

namespace machine::mxdrv {
namespace {

// One kind of bad track data. `write` appends its bytes to track 0 behind a good two-tick note, so
// the driver meets them while it plays, once that note is over.
struct BadTrackCase {
  const char* name;
  std::function<void(MdxTrack&)> write;
  bool ends;  // false: the track waits for ever
};

class BadTrack : public MxdrvTest, public testing::WithParamInterface<BadTrackCase> {};

// Track 0 plays the case while track 1 goes round a two-tick note. Track 1's key ons on the odd
// ticks 1, 3 ... 39 show that the bad track neither stops nor delays it; part A's record shows
// whether track 0 itself ended.
TEST_P(BadTrack, EndsThatTrackWhileTheOthersPlayOn) {
  const BadTrackCase& c = GetParam();
  boot();
  MdxBuilder song;
  song.voice(1);
  song.track(0).voice(1).note(0x30, 2);
  c.write(song.track(0));
  song.track(0).end();
  song.track(1).voice(1).loop_point().note(0x31, 2).loop();
  play_ticks(song, 40);
  // `run_ticks` gives up after a time limit, and a failed load only leaves the body inside
  // `play_ticks`, so fewer ticks can arrive here. `back()` below needs at least one.
  ASSERT_EQ(ticks_.size(), 40u) << c.name;
  std::vector<size_t> every_other;
  for (size_t tick = 1; tick <= 40; tick += 2) every_other.push_back(tick);
  EXPECT_EQ(key_on_ticks(1), every_other) << c.name;
  // Byte 0x0E of part A's record reads 0 once the track has ended and 3 while it waits for a sync.
  EXPECT_EQ(ticks_.back().records[0][0x0E], c.ends ? 0 : 3) << c.name;
  // Track 1 loops for ever, so the song as a whole must still count as playing.
  EXPECT_TRUE(driver()->sequencer().playing()) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, BadTrack,
                         testing::Values(BadTrackCase{"a jump past the end",
                                                      [](MdxTrack& t) {
                                                        // The operand is a signed word, high byte first:
                                                        // 0x7F00 is 32512 bytes forward, far behind the last
                                                        // byte of this short song.
                                                        t.raw({0xF1, 0x7F, 0x00});
                                                      },
                                                      true},
                                         BadTrackCase{"a jump before the start",
                                                      [](MdxTrack& t) {
                                                        // 0x8000 is -32768, far in front of the song's first
                                                        // byte.
                                                        t.raw({0xF1, 0x80, 0x00});
                                                      },
                                                      true},
                                         BadTrackCase{"a jump onto itself",
                                                      [](MdxTrack& t) {
                                                        // 0xFFFD is -3, counted from behind the three-byte
                                                        // command, so the jump lands on its own F1 and no
                                                        // tick would ever pass.
                                                        t.raw({0xF1, 0xFF, 0xFD});
                                                      },
                                                      true},
                                         BadTrackCase{"a loop with no time in it",
                                                      [](MdxTrack& t) {
                                                        // The loop holds one FE command and no note or rest,
                                                        // so going round it would never finish the tick.
                                                        t.loop_point().raw({0xFE, 0x01, 0x00}).loop();
                                                      },
                                                      true},
                                         BadTrackCase{
                                             "repeats nested past any sense",
                                             [](MdxTrack& t) {
                                               // The only command inside the three repeats is FC,
                                               // which takes no ticks: all the rounds would fall
                                               // into a single tick.
                                               t.repeat_start(0).repeat_start(0).repeat_start(0).raw({0xFC, 3});
                                               t.repeat_end().repeat_end().repeat_end();
                                             },
                                             true},
                                         BadTrackCase{"a repeat end far outside",
                                                      [](MdxTrack& t) {
                                                        // The way back of a repeat end is a signed word too;
                                                        // 0x7000 points 28672 bytes forward instead.
                                                        t.raw({0xF5, 0x70, 0x00});
                                                      },
                                                      true},
                                         BadTrackCase{"a repeat escape far outside",
                                                      [](MdxTrack& t) {
                                                        t.raw({0xF4, 0x70, 0x00});
                                                      },
                                                      true},
                                         BadTrackCase{"an undefined command", [](MdxTrack& t) { t.raw({0xE3}); }, true},
                                         BadTrackCase{"an unknown extended command",
                                                      [](MdxTrack& t) {
                                                        t.raw({0xE7, 0x2A});
                                                      },
                                                      true},
                                         BadTrackCase{"a sync send to no track, then a wait no one ends",
                                                      [](MdxTrack& t) { t.sync_send(0xC8).sync_wait(); }, false}));

// Built without the fixture: no recording hook is installed, and the track's state is read from
// the sequencer itself.
TEST(BadSong, AnOddRepeatCounterStaysInsideTheSong) {
  // F5 back to its own operand: the "counter" is the F5 byte; bounded all the same.
  MdxBuilder song;
  song.track(0).note(0x30, 1).raw({0xF5, 0xFF, 0xFE}).end();
  MachineConfig config;
  Machine m(config);
  test_support::run_on(m, [&] {
    std::vector<uint8_t> bytes = song.build();
    Regs regs;
    regs.ds = runtime::program_segments().data;
    regs.cx = uint16_t(bytes.size());
    runtime::copy_in({regs.ds, 0}, bytes.data(), bytes.size());
    regs.ax = 0x0200;
    runtime::int86(INT_MXDRV, regs);
    // The song is taken, so the odd operand has to be dealt with at play time.
    ASSERT_FALSE(regs.carry());
    regs.ax = 0x0400;
    runtime::int86(INT_MXDRV, regs);
    for (int i = 0; i < 20; ++i) m.idle();
  });
  // Twenty idle steps are enough for the track to be over; one caught in the repeat would still be
  // alive.
  EXPECT_FALSE(m.mxdrv()->sequencer().track(0).alive);
}

}  // namespace
}  // namespace machine::mxdrv
