// The sequencer on the real timing: notes and gates, legato, repeats and escapes,
// pitch, key-on delay, sync, and the PCM8 parts.
#include "machine/mxdrv/mxdrv_fixture.h"

namespace machine::mxdrv {
namespace {

using Events = std::vector<std::pair<size_t, bool>>;
using Codes = std::vector<std::pair<size_t, uint8_t>>;

// Plays short songs and compares the register writes with the ticks they fall in. Ticks count from
// 1 and the first commands are read in tick 1, so a note of n ticks that starts in tick t gives
// way to the next command in tick t + n. Events pairs a tick with true for a key on and false for
// a key off; Codes pairs a tick with the value written. The vectors keep the order of the writes,
// so they also fix what comes first within a tick.
class SequencerTest : public MxdrvTest {
 protected:
  void SetUp() override { boot(); }
  MdxBuilder song_;
};

// Operands 1 to 8 are q: the note sounds for floor(q × 7 / 8) + 1 of its 8 ticks, so q4 gives 4
// and the key off falls in tick 5. An operand of 256 - n is @q n, which takes n ticks off the end:
// @q2 leaves 6, with the key off in tick 7. At least one tick is left, as @q8 shows.
struct GateCase {
  const char* name;
  uint8_t gate_byte;  // F8 operand
  size_t key_off_tick;
};

class Gate : public SequencerTest, public testing::WithParamInterface<GateCase> {};

TEST_P(Gate, KeysOffAfterTheGateOfAnEightTickNote) {
  const GateCase c = GetParam();
  song_.voice(1);
  song_.track(0).voice(1).raw({0xF8, c.gate_byte}).loop_point().note(0x30, 8).loop();
  play_ticks(song_, 17);
  // The second pass begins in tick 9, so its key off comes 8 ticks after the first. With q8 that
  // puts a key off and the next key on in the same tick, and the key off has to come first.
  Events expected = {{1, true}, {c.key_off_tick, false}, {9, true}, {c.key_off_tick + 8, false}, {17, true}};
  EXPECT_EQ(key_events(0), expected) << c.name;
}

// There is no name generator, so the tests are numbered. The descriptions have spaces and signs
// that a test name cannot hold, and show only in a failure's message.
INSTANTIATE_TEST_SUITE_P(Cases, Gate,
                         testing::Values(GateCase{"q8: just before the next key on", 8, 9},
                                         GateCase{"q4: floor(4*7/8)+1", 4, 5}, GateCase{"q1", 1, 2},
                                         GateCase{"@q2: two ticks before the end", 256 - 2, 7},
                                         GateCase{"@q8 on 8 ticks: one tick", 256 - 8, 2}));

TEST_F(SequencerTest, NotesAndRestsLastTheirTicks) {
  song_.voice(1);
  // One pass is 6 ticks: the note in 1 to 3, the rest in 4 and 5, the second note in 6. The next
  // pass starts in tick 7, where the second note is keyed off as the first is keyed on.
  song_.track(0).voice(1).loop_point().note(0x30, 3).rest(2).note(0x32, 1).loop();
  play_ticks(song_, 12);
  Events expected = {{1, true}, {4, false}, {6, true}, {7, false}, {7, true}, {10, false}, {12, true}};
  EXPECT_EQ(key_events(0), expected);
  EXPECT_EQ(keyed_codes(0), (Codes{{1, code_of(0x30)}, {6, code_of(0x32)}, {7, code_of(0x30)}, {12, code_of(0x32)}}));
}

TEST_F(SequencerTest, LegatoHoldsTheNoteAndOnlyChangesThePitch) {
  song_.voice(1);
  // The tie covers only the note that follows it: 0x30 runs into 0x34 in tick 5 with no key event,
  // while 0x34 is keyed off as usual in tick 9.
  song_.track(0).voice(1).loop_point().legato().note(0x30, 4).note(0x34, 4).note(0x37, 4).loop();
  play_ticks(song_, 13);
  EXPECT_EQ(key_events(0), (Events{{1, true}, {9, false}, {9, true}, {13, false}, {13, true}}));
  // All key code writes are needed here, because the change in tick 5 comes without a key on.
  std::vector<std::pair<size_t, uint8_t>> codes = writes_to(OPM_KEY_CODE);
  EXPECT_EQ(codes[0], (std::pair<size_t, uint8_t>{1, code_of(0x30)}));
  EXPECT_EQ(codes[1], (std::pair<size_t, uint8_t>{5, code_of(0x34)}));
  EXPECT_EQ(codes[2], (std::pair<size_t, uint8_t>{9, code_of(0x37)}));
}

TEST_F(SequencerTest, RepeatsWithAnEscapeOnTheLastPass) {
  song_.voice(1);
  MdxTrack& track = song_.track(0).voice(1);
  // The escape leaves the repeat on the third pass, so 0x31 is heard twice and 0x30 three times
  // before 0x32. That makes six one-tick notes, and 12 ticks play them twice, which shows that the
  // repeat count starts afresh after the loop.
  track.loop_point().repeat_start(3).note(0x30, 1).repeat_escape().note(0x31, 1).repeat_end().note(0x32, 1).loop();
  play_ticks(song_, 12);
  std::vector<uint8_t> notes;
  for (auto [tick, code] : keyed_codes(0)) notes.push_back(code);
  std::vector<uint8_t> expected;
  for (uint8_t note : {0x30, 0x31, 0x30, 0x31, 0x30, 0x32, 0x30, 0x31, 0x30, 0x31, 0x30, 0x32})
    expected.push_back(code_of(note));
  EXPECT_EQ(notes, expected);
}

TEST_F(SequencerTest, NestedRepeatsAndTwoHundredFiftySixPasses) {
  song_.voice(1);
  song_.track(0).voice(1).repeat_start(2).repeat_start(2).note(0x30, 1).repeat_end().note(0x31, 1).repeat_end();
  // A count of 0 means 256 passes. With the 6 notes of the nested repeats before it and the one
  // note after it, that comes to the 263 ticks played.
  song_.track(0).repeat_start(0).note(0x32, 1).repeat_end().note(0x33, 1).loop_point().rest(8).loop();
  play_ticks(song_, 263);
  std::vector<uint8_t> notes;
  for (auto [tick, code] : keyed_codes(0)) notes.push_back(code);
  std::vector<uint8_t> expected;
  for (uint8_t note : {0x30, 0x30, 0x31, 0x30, 0x30, 0x31}) expected.push_back(code_of(note));
  expected.insert(expected.end(), 256, code_of(0x32));
  expected.push_back(code_of(0x33));
  EXPECT_EQ(notes, expected);
}

TEST_F(SequencerTest, DetunePortamentoAndPitchLfo) {
  song_.voice(1);
  song_.track(0).voice(1).detune(32).note(0x36, 2).detune(0);
  song_.track(0).portamento(16384).note(0x30, 3);                                        // a semitone a tick
  song_.track(0).raw({0xEC, 0x01, 0x00, 0x04, 0x01, 0x00}).note(0x36, 6).rest(8).end();  // square, ±1
  play_ticks(song_, 15);
  Codes fractions = writes_to(OPM_KEY_FRACTION);
  Codes codes = writes_to(OPM_KEY_CODE);
  // Note 0x36 has a fraction of 5 without detune, as the LFO values below show. The detune of 32
  // adds to it in 1/64 semitones, and the register holds the sum from bit 2 up.
  EXPECT_EQ(fractions[0], (std::pair<size_t, uint8_t>{1, (5 + 32) << 2}));
  EXPECT_EQ(codes[0], (std::pair<size_t, uint8_t>{1, 0x48}));  // o4 a
  EXPECT_EQ(codes[1], (std::pair<size_t, uint8_t>{3, code_of(0x30)}));
  EXPECT_EQ(codes[2], (std::pair<size_t, uint8_t>{4, code_of(0x31)}));
  EXPECT_EQ(codes[3], (std::pair<size_t, uint8_t>{5, code_of(0x32)}));
  // The LFO: 0 in the command's tick, then +1 for 4 ticks, -1 for 4 (1/64 semitone),
  // on through the release after the key off in tick 12.
  Codes lfo;
  // The first two notes take 2 + 3 ticks, so the LFO command is read in tick 6. Earlier writes
  // belong to the detune and the portamento.
  for (auto [tick, value] : fractions)
    if (tick >= 6) lfo.push_back({tick, value});
  // The fraction is written only when it changes, so each entry stands until the next one: 6 holds
  // from tick 7 to 10 and 4 from tick 11 to 14.
  EXPECT_EQ(lfo, (Codes{{6, 5 << 2}, {7, 6 << 2}, {11, 4 << 2}, {15, 6 << 2}}));
  EXPECT_EQ(codes[4], (std::pair<size_t, uint8_t>{6, 0x48}));
}

TEST_F(SequencerTest, KeyOnDelayStartsTheNoteLater) {
  song_.voice(1);
  song_.track(0).voice(1).key_on_delay(3).loop_point().note(0x30, 8).loop();
  play_ticks(song_, 12);
  // The delay moves the key on but not the end of the note: it sounds from tick 4 to 8 and is
  // keyed off in tick 9. The second pass starts there and is keyed on 3 ticks later, in 12.
  EXPECT_EQ(key_events(0), (Events{{4, true}, {9, false}, {12, true}}));
}

TEST_F(SequencerTest, ASyncWaitHoldsTheTrackUntilTheSend) {
  song_.voice(1);
  // The send is read in tick 5, after the rest of 4, and names the waiting track by its index.
  // That track must start its note in the same tick, not one later.
  song_.track(0).voice(1).rest(4).sync_send(1).loop_point().note(0x30, 4).loop();
  song_.track(1).voice(1).sync_wait().loop_point().note(0x31, 4).loop();
  play_ticks(song_, 6);
  EXPECT_EQ(key_events(1), (Events{{5, true}}));
  EXPECT_EQ(ticks_[2].records[1][0x00] & 0x02, 0x02);  // waiting, in the record
}

TEST_F(SequencerTest, VolumeReachesTheCarriersTotalLevel) {
  song_.voice(1, 4);  // connection 4: C1 and C2 are carriers
  song_.track(0).voice(1).at_volume(20).note(0x30, 2).volume(15).note(0x30, 2).end();
  play_ticks(song_, 3);
  std::vector<std::pair<size_t, uint8_t>> m1 = writes_to(OPM_TOTAL_LEVEL + 0);
  std::vector<std::pair<size_t, uint8_t>> c1 = writes_to(OPM_TOTAL_LEVEL + 16);
  std::vector<std::pair<size_t, uint8_t>> c2 = writes_to(OPM_TOTAL_LEVEL + 24);
  // M1 only modulates in this connection, so it keeps the voice's own level and is not written
  // again when the volume changes.
  EXPECT_EQ(m1, (Codes{{1, 0}}));
  EXPECT_EQ(c1, (Codes{{1, 20}, {3, 2}}));
  EXPECT_EQ(c2, (Codes{{1, 20}, {3, 2}}));
}

// The level is written in the release too: v0 after the note silences it in the key-off
// tick.
TEST_F(SequencerTest, AVolumeReadInTheRestReachesTheReleasingNote) {
  song_.sine_voice(1);
  song_.track(0).voice(1).volume(15).note(0x36, 24).volume(0).rest(8).end();
  play_ticks(song_, 30);
  EXPECT_EQ(key_events(0), (Events{{1, true}, {25, false}}));
  // v15 is level 2 and v0 is 42. No key on follows the first note, so the second write can only
  // come from the rest.
  EXPECT_EQ(writes_to(OPM_TOTAL_LEVEL + 24), (Codes{{1, 2}, {25, 42}}));
}

TEST_F(SequencerTest, PanGoesIntoTheChannelControlRegister) {
  song_.voice(1);
  song_.track(0).voice(1).pan(1).note(0x30, 2).pan(2).note(0x30, 2).pan(0).note(0x30, 2).pan(3).note(0x30, 2);
  play_ticks(song_, 7);
  Codes control = writes_to(OPM_CHANNEL_CONTROL);
  // Feedback 7 and connection 7, the voice's part of the register. The pan sets the two bits above
  // it and has to leave these alone.
  uint8_t voice = 7 << 3 | 7;
  EXPECT_EQ(control,
            (Codes{{1, uint8_t(0x40 | voice)}, {3, uint8_t(0x80 | voice)}, {5, voice}, {7, uint8_t(0xC0 | voice)}}));
}

TEST_F(SequencerTest, TheVoiceIsWrittenAtTheNextKeyOn) {
  song_.voice(1).voice(2, 3);
  // Voice 2 is read in tick 3, but a rest follows, so its registers wait for the note in tick 5.
  // Connection 3 in the low bits tells it from voice 1.
  song_.track(0).voice(1).note(0x30, 2).voice(2).rest(2).note(0x30, 2).loop_point().rest(8).loop();
  play_ticks(song_, 6);
  Codes control = writes_to(OPM_CHANNEL_CONTROL);
  EXPECT_EQ(control, (Codes{{1, 0xC0 | 7 << 3 | 7}, {5, 0xC0 | 7 << 3 | 3}}));
}

TEST_F(SequencerTest, PartsFollowTheirDevices) {
  song_.voice(1);
  song_.track(0).voice(1).loop_point().note(0x30, 2).loop();
  song_.track(1).voice(1).loop_point().note(0x30, 1).note(0x31, 1).loop();
  run([&] {
    uint16_t ds = runtime::program_segments().data;
    // One byte per FM track, A first. Numbers 1 to 8 are OPM channels, so A on device 3 appears as
    // channel 2 in key_events(), which counts from 0. Device 0 is none.
    std::array<uint8_t, 8> assignment = {3, 0, 4, 5, 6, 7, 8, 1};
    runtime::copy_in({ds, 0x8000}, assignment.data(), 8);
    Regs regs;
    regs.ds = ds;
    regs.bx = 0x8000;
    call(0x0D03, regs);
    ASSERT_TRUE(load(song_.build()));
    record_ticks();
    play();
    run_ticks(3);
  });
  EXPECT_EQ(key_events(2), (Events{{1, true}, {3, false}, {3, true}}));  // A on OPM 3
  EXPECT_TRUE(key_events(0).empty());
  EXPECT_TRUE(key_events(1).empty());  // B on device 0: silent
  // ... but still sequenced.
  EXPECT_EQ(ticks_[0].records[1][0x15], 0x30);
  EXPECT_EQ(ticks_[1].records[1][0x15], 0x31);
  // A part without a device shows the flag of an unused part, although its note byte goes on
  // changing with the song.
  EXPECT_EQ(ticks_[0].records[1][0x01], 0x80);
}

TEST_F(SequencerTest, SsgDevicesGetToneAndLevel) {
  song_.voice(1);
  song_.track(0).voice(1).at_volume(8).note(0x36, 2).rest(2).end();
  std::vector<RegisterWrite> writes;
  driver()->ssg().add_listener([&](const RegisterWrite& w) { writes.push_back(w); });
  run([&] {
    uint16_t ds = runtime::program_segments().data;
    // Track A goes to device 10, the second SSG channel, hence the tone registers at + 2 and + 3
    // and the level register at + 1 below.
    std::array<uint8_t, 8> assignment = {10, 2, 3, 4, 5, 6, 7, 8};
    runtime::copy_in({ds, 0x8000}, assignment.data(), 8);
    Regs regs;
    regs.ds = ds;
    regs.bx = 0x8000;
    call(0x0D03, regs);
    ASSERT_TRUE(load(song_.build()));
    record_ticks();
    play();
    run_ticks(1);
    // o4 a, 440 Hz on a 3.9936 MHz SSG: 3993600 / (64 × 440) = 141.8.
    EXPECT_EQ(driver()->ssg().value(SSG_TONE + 2) | driver()->ssg().value(SSG_TONE + 3) << 8, 142);
    // The SSG's level runs the other way from the attenuation in the song: 15 is loudest and 0 is
    // silent. @v8 becomes 13, and the rest in tick 3 brings it to 0.
    EXPECT_EQ(driver()->ssg().value(SSG_LEVEL + 1), 13);
    run_ticks(2);
    EXPECT_EQ(driver()->ssg().value(SSG_LEVEL + 1), 0);
  });
}

TEST_F(SequencerTest, RegisterWritesNoiseAndTheOpmLfo) {
  song_.voice(1);
  // FE 12h also sets the tempo; ED writes the noise register from any FM part.
  song_.track(0).voice(1).raw({0xFE, 0x1F, 0x55, 0xFE, 0x12, 0xD8, 0xED, 0x81}).note(0x30, 2);
  // After EA come the wave with the sync bit 0x40, the frequency, two depths and the channel's
  // sensitivity. The wave register gets 0x42 without the sync bit, which is 0x02. EA 80 is read in
  // tick 5 and clears only the sensitivity.
  song_.track(0).raw({0xEA, 0x42, 0x90, 0x20, 0x10, 0x53}).note(0x30, 2).raw({0xEA, 0x80}).loop_point().rest(8).loop();
  song_.track(7).voice(1).raw({0xED, 0x9F}).loop_point().note(0x30, 8).loop();
  play_ticks(song_, 5);
  EXPECT_EQ(writes_to(0x1F), (Codes{{1, 0x55}}));
  EXPECT_EQ(writes_to(OPM_NOISE), (Codes{{1, 0x81}, {1, 0x9F}}));
  EXPECT_EQ(driver()->timer_b(), 0xD8);
  // Measured from tick 2, because the tempo command is itself read in tick 1.
  EXPECT_EQ(ticks_[2].time_ns - ticks_[1].time_ns, timer_b_period_ns(0xD8));
  EXPECT_EQ(writes_to(OPM_LFO_WAVE), (Codes{{3, 0x02}}));
  EXPECT_EQ(writes_to(OPM_LFO_FREQUENCY), (Codes{{3, 0x90}}));
  // The depths go as the song gives them.
  EXPECT_EQ(writes_to(OPM_LFO_DEPTH), (Codes{{3, 0x20}, {3, 0x10}}));
  // Channel 0's sensitivity: the LFO's, none after EA 80; the voice writes none.
  EXPECT_EQ(writes_to(OPM_SENSITIVITY), (Codes{{3, 0x53}, {5, 0x00}}));
  // The sync bit resets the LFO at the key on.
  EXPECT_EQ(writes_to(OPM_LFO_RESET), (Codes{{3, 0x02}, {3, 0x00}}));
}

// EA writes its bytes as given, keeping bits 6-7 of 1Bh; 81h and 80h write only the
// channel's sensitivity; the sync bit holds until an EA set-up without it.
TEST_F(SequencerTest, TheOpmLfoSetUpAndItsSwitch) {
  song_.voice(1);
  // 0xC5 has bit 7 set like the switches 80h and 81h, but is still a full set-up with its four
  // bytes. Its low six bits, 0x05, join the 0x80 that FE left in 1Bh and give 0x85.
  MdxTrack& track = song_.track(0).voice(1).raw({0xFE, 0x1B, 0x80, 0xEA, 0xC5, 0x11, 0xA2, 0x33, 0x44}).note(0x30, 2);
  track.raw({0xEA, 0x80}).note(0x30, 2).raw({0xEA, 0x81}).note(0x30, 2);
  track.raw({0xEA, 0x05, 0x11, 0x22, 0x33, 0x44}).note(0x30, 2).end();
  play_ticks(song_, 8);
  EXPECT_EQ(writes_to(OPM_LFO_WAVE), (Codes{{1, 0x80}, {1, 0x85}, {7, 0x85}}));
  EXPECT_EQ(writes_to(OPM_LFO_FREQUENCY), (Codes{{1, 0x11}, {7, 0x11}}));
  EXPECT_EQ(writes_to(OPM_LFO_DEPTH), (Codes{{1, 0xA2}, {1, 0x33}, {7, 0x22}, {7, 0x33}}));
  // EA 80 writes 0 in tick 3, and EA 81 brings back the 0x44 of the last set-up in tick 5.
  EXPECT_EQ(writes_to(OPM_SENSITIVITY), (Codes{{1, 0x44}, {3, 0x00}, {5, 0x44}, {7, 0x44}}));
  // The reset is a pulse, 0x02 and then 0x00, at the key on. It still comes in tick 3 with the
  // sensitivity off, and stops in tick 7 because 0x05 lacks the sync bit.
  EXPECT_EQ(writes_to(OPM_LFO_RESET), (Codes{{1, 0x02}, {1, 0x00}, {3, 0x02}, {3, 0x00}, {5, 0x02}, {5, 0x00}}));
}

TEST_F(SequencerTest, KeyOnAgainAndTheVolumeLfo) {
  song_.voice(1);
  // E7 05 n: the same note keyed on again, for n + 1 ticks.
  song_.track(0).voice(1).raw({0xE7, 0x03, 0x05, 0xE7, 0x04, 0x07, 0xE7, 0x06, 0x01});
  song_.track(0).note(0x30, 2).raw({0xE7, 0x05, 0x01}).rest(1);
  // Volume LFO: square, period 2, amplitude 2: @v 40, then 2 quieter every other 2 ticks.
  song_.track(0).at_volume(40).raw({0xEB, 0x01, 0x00, 0x02, 0x02, 0x00}).note(0x30, 6).end();
  play_ticks(song_, 11);
  // The repeated key on comes in tick 3 and lasts 1 + 1 ticks, so its key off is in tick 5, where
  // the rest begins. The last note starts in tick 6 and is still held in tick 11.
  EXPECT_EQ(key_events(0), (Events{{1, true}, {3, false}, {3, true}, {5, false}, {6, true}}));
  std::vector<uint8_t> levels;
  for (size_t tick = 6; tick <= 10; ++tick) levels.push_back(ticks_[tick - 1].records[0][0x07]);
  EXPECT_EQ(levels, (std::vector<uint8_t>{40, 40, 42, 42, 40}));
  // The settings E7 03, 04 and 06 are kept in the record.
  EXPECT_EQ(ticks_[0].records[0][0x16], 0x05);
  EXPECT_EQ(ticks_[0].records[0][0x17], 0x07);
  EXPECT_EQ(ticks_[0].records[0][0x18], 0x01);
}

TEST_F(SequencerTest, PcmPartsQToWPlayOnlyInPcm8Songs) {
  for (int tracks : {9, 16}) {
    // SetUp() booted only once, and the ticks of the first round would still be in ticks_. Both
    // need a fresh start here, as ticks_[0] below has to be the first tick of this round's song.
    boot();
    ticks_.clear();
    MdxBuilder song;
    song.track_count(tracks);
    song.track(8).loop_point().note(3, 2).loop();
    if (tracks == 16) song.track(9).loop_point().note(4, 2).loop();
    play_ticks(song, 3);
    EXPECT_EQ(key_on_ticks(8), (std::vector<size_t>{1, 3})) << tracks;
    if (tracks == 16) {
      EXPECT_EQ(key_on_ticks(9), (std::vector<size_t>{1, 3}));
      EXPECT_EQ(ticks_[0].records[9][0x15], 4);
    }
    EXPECT_EQ(ticks_[0].records[10][0x01], 0x80) << tracks;  // R: no track data
  }
}

}  // namespace
}  // namespace machine::mxdrv
