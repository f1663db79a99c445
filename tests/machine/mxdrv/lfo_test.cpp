// The driver's own LFOs, tick by tick from the records: the pitch LFO's shapes with
// their start values and steps, the volume LFO's, the shared random generator, and the
// LFO delay.
#include <algorithm>

#include "machine/mxdrv/mxdrv_fixture.h"

namespace machine::mxdrv {
namespace {

using Offsets = std::vector<int>;

// Pitches count 64 steps to a semitone, and the 5 is part of every note's base: 64 * 54 + 5 =
// 3461.
constexpr int O4_A_PITCH = 64 * 0x36 + 5;

// `count` times each of `values`.
Offsets each(std::initializer_list<int> values, int count) {
  Offsets out;
  for (int value : values) out.insert(out.end(), size_t(count), value);
  return out;
}

Offsets join(std::initializer_list<Offsets> parts) {
  Offsets out;
  for (const Offsets& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// Both ends are included: `range(-16, 15)` has 32 values. With `from` above `to` it is empty.
Offsets range(int from, int to) {
  Offsets out;
  for (int value = from; value <= to; ++value) out.push_back(value);
  return out;
}

// Boots before each test, so every case starts with a fresh driver. The random shape depends on
// that, because its generator runs on from one song to the next.
class LfoTest : public MxdrvTest {
 protected:
  void SetUp() override { boot(); }

  // Part A's pitch offset from o4 a, or its attenuation, in ticks 1 ... n.
  Offsets pitch_offsets() const {
    Offsets out;
    for (const TickSeen& tick : ticks_)
      out.push_back((tick.records[0][0x10] | tick.records[0][0x11] << 8) - O4_A_PITCH);
    return out;
  }
  Offsets attenuations() const {
    Offsets out;
    for (const TickSeen& tick : ticks_) out.push_back(tick.records[0][0x07]);
    return out;
  }

  MdxBuilder song_;
};

// One command sequence and the offsets it must give. The length of `expected` also sets how many
// ticks are played.
struct PitchCase {
  const char* name;
  std::vector<uint8_t> commands;  // before the first note, in tick 1
  bool release_and_rest;          // a short note, a rest, then the next note
  Offsets expected;               // from tick 1
};

class PitchShapes : public LfoTest, public testing::WithParamInterface<PitchCase> {};

TEST_P(PitchShapes, OffsetsFromTheCommandOn) {
  const PitchCase& c = GetParam();
  song_.voice(1);
  MdxTrack& track = song_.track(0).voice(1);
  for (uint8_t byte : c.commands) track.raw({byte});
  // The first note is released half way and a rest follows, then the next note comes in tick 9.
  // The expected list is the plain triangle's, so none of this may restart the LFO.
  if (c.release_and_rest) track.gate(4).note(0x36, 5).rest(3);
  // 200 ticks are longer than the longest expected list, the saw's 81, so no key off or track end
  // falls into the ticks compared.
  track.gate(8).note(0x36, 200).end();
  play_ticks(song_, c.expected.size());
  EXPECT_EQ(pitch_offsets(), c.expected);
}

// Behind EC come the shape, the period and the amplitude, both words with the high byte first; the
// amplitude is in 1/256 of a pitch step. The triangle's 0x0064 adds 0.39 a tick: 0.39, 0.78 and
// 1.17 give 0, 0, 1. Fractions round down, so the square's 0x0280 swings between 2 (2.5) and -3
// (-2.5). A saw steps and then changes sign at the end of its period: with period 5, 1 goes to 2
// and so to -2. Shapes 6 and 7 take the amplitude 256 times larger.
INSTANTIATE_TEST_SUITE_P(
    Cases, PitchShapes,
    testing::Values(
        PitchCase{"triangle",
                  {0xEC, 0x02, 0x00, 0x20, 0x00, 0x64},
                  false,
                  {0, 0, 1, 1, 1, 2, 2, 3, 3, 3, 4, 4, 5, 5, 5, 6, 6, 6, 5, 5, 5, 4}},
        PitchCase{"triangle_free_running_through_release_and_rest",
                  {0xEC, 0x02, 0x00, 0x20, 0x00, 0x64},
                  true,
                  {0, 0, 1, 1, 1, 2, 2, 3, 3, 3, 4, 4, 5, 5, 5, 6, 6, 6, 5, 5, 5, 4}},
        PitchCase{"triangle_after_lfo_delay_4",
                  {0xEC, 0x02, 0x00, 0x20, 0x00, 0x64, 0xE9, 0x04},
                  false,
                  {0, 0, 0, 0, 0, 1, 1, 1, 2, 2, 3, 3}},
        PitchCase{"triangle_with_a_key_on_delay_and_no_lfo_delay",
                  {0xEC, 0x02, 0x00, 0x20, 0x00, 0x64, 0xF0, 0x02},
                  false,
                  {0, 0, 1, 1, 1, 2, 2, 3, 3, 3, 4, 4}},
        // The key on comes in tick 3; the LFOs stand still until then.
        PitchCase{"triangle_with_a_key_on_delay_and_lfo_delay_4",
                  {0xEC, 0x02, 0x00, 0x20, 0x00, 0x64, 0xE9, 0x04, 0xF0, 0x02},
                  false,
                  {0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 2, 2}},
        PitchCase{"saw", {0xEC, 0x00, 0x00, 0x20, 0x01, 0x00}, false,
                  join({range(0, 15), range(-16, 15), range(-16, 15), {-16}})},
        PitchCase{"saw_odd_period",
                  {0xEC, 0x00, 0x00, 0x05, 0x01, 0x00},
                  false,
                  {0, 1, -2, -1, 0, 1, 2, -3, -2, -1, 0, 1, -2}},
        PitchCase{"square", {0xEC, 0x01, 0x00, 0x06, 0x02, 0x80}, false,
                  join({{0}, each({2, -3, 2, -3}, 6)})},
        PitchCase{"triangle_x256",
                  {0xEC, 0x06, 0x00, 0x08, 0x00, 0x01},
                  false,
                  {1, 2, 3, 4, 5, 4, 3, 2, 1, 0, -1, -2, -3, -2, -1, 0, 1}},
        PitchCase{"random_on_a_fresh_driver", {0xEC, 0x03, 0x00, 0x04, 0x00, 0x01}, false,
                  join({{0}, each({7, -65, 85, 70, -24, -84, 56, -86}, 4)})},
        PitchCase{"random_x256_never_moves", {0xEC, 0x07, 0x00, 0x04, 0x00, 0x01}, false, each({0}, 20)},
        PitchCase{"switched_off_and_on_again",
                  {0xEC, 0x06, 0x00, 0x08, 0x00, 0x01, 0xEC, 0x80, 0xEC, 0x81},
                  false,
                  {1, 2, 3, 4, 5, 4}}),
    [](const auto& info) { return std::string(info.param.name); });

// The period of 0x20 is the time from one turning point to the other, so a full cycle takes 64
// ticks. The turns come at ticks 17 and 49, because the first swing starts in the middle.
TEST_F(LfoTest, TheTriangleSwingsSixEachWayWithACycleOf64Ticks) {
  song_.voice(1);
  song_.track(0).voice(1).raw({0xEC, 0x02, 0x00, 0x20, 0x00, 0x64}).note(0x36, 250).end();
  play_ticks(song_, 200);
  Offsets offsets = pitch_offsets();
  EXPECT_EQ(*std::max_element(offsets.begin(), offsets.end()), 6);
  EXPECT_EQ(*std::min_element(offsets.begin(), offsets.end()), -6);
  EXPECT_EQ(offsets[16], 6);   // tick 17: 6.64
  // Rounding goes down and not towards zero, which is why -5.86 reads as -6 and the swing looks
  // even.
  EXPECT_EQ(offsets[48], -6);  // tick 49: -5.86
  for (size_t i = 0; i + 64 < offsets.size(); ++i) ASSERT_EQ(offsets[i + 64], offsets[i]) << i;
}

TEST_F(LfoTest, TheRandomGeneratorIsNotResetByPlay) {
  song_.voice(1);
  song_.track(0).voice(1).raw({0xEC, 0x03, 0x00, 0x04, 0x00, 0x01}).note(0x36, 250).end();
  run([&] {
    ASSERT_TRUE(load(song_.build()));
    record_ticks();
    play();
    run_ticks(6);  // two draws: 7, -65
    // Drops the ticks of the first play, so that the offsets below are those of the second alone.
    ticks_.clear();
    // Starts the same song again without loading it. A generator reset here would give 7 in the
    // second tick.
    play();
    run_ticks(2);
  });
  EXPECT_EQ(pitch_offsets(), (Offsets{0, 85}));  // the third draw
}

TEST(LfoRandom, DrawsFromTheLoadedState) {
  LfoRandom random;
  std::vector<int> draws;
  for (int i = 0; i < 10; ++i) draws.push_back(random.next());
  // The random shape shows these draws divided by 256 and rounded down when its amplitude is 1:
  // 1844 gives 7, -16525 gives -65 and 21930 gives 85.
  EXPECT_EQ(draws, (std::vector<int>{1844, -16525, 21930, 17995, -6111, -21489, 14545, -21830, 26227, 13249}));
}

// One volume LFO. `v` sets the attenuation the LFO works from: 10 gives 16 and 15 gives 2, where
// larger is quieter.
struct VolumeCase {
  const char* name;
  uint8_t v;
  std::vector<uint8_t> command;
  Offsets expected;  // attenuation from tick 1
};

class VolumeShapes : public LfoTest, public testing::WithParamInterface<VolumeCase> {};

// No expected value lies below the attenuation that the volume alone gives: the LFO adds to it and
// never makes the part louder.
TEST_P(VolumeShapes, OnlyMakeQuieter) {
  const VolumeCase& c = GetParam();
  song_.voice(1);
  MdxTrack& track = song_.track(0).voice(1).volume(c.v);
  for (uint8_t byte : c.command) track.raw({byte});
  track.note(0x36, 200).end();
  play_ticks(song_, c.expected.size());
  EXPECT_EQ(attenuations(), c.expected);
}

// The triangle's 0x0040 adds a quarter a tick, so 16 holds for four ticks and 20 is reached in
// tick 17. The falling saw, with -1 a tick, starts at 2 + 8 = 10 and goes back there from 3,
// before it reaches 2. The square adds 8 for four ticks, starting with the quiet half off.
INSTANTIATE_TEST_SUITE_P(
    Cases, VolumeShapes,
    testing::Values(VolumeCase{"triangle", 10, {0xEB, 0x02, 0x00, 0x10, 0x00, 0x40},
                               join({each({16, 17, 18, 19}, 4), {20}, each({19, 18}, 4)})},
                    VolumeCase{"saw_falling", 15, {0xEB, 0x00, 0x00, 0x08, 0xFF, 0x00},
                               {10, 9, 8, 7, 6, 5, 4, 3, 10, 9}},
                    VolumeCase{"square", 15, {0xEB, 0x01, 0x00, 0x04, 0x08, 0x00}, each({2, 10, 2}, 4)}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace machine::mxdrv
