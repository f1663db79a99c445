// MXDRV's PCM parts playing ZINDO's slots: note k of a part is slot 100 + k, with the
// part's rate, pan and PCM8 volume as they are at the key on; a part that MXDRV's block
// switches off plays nothing, and the fade silences the ADPCM part's later notes.
#include <gtest/gtest.h>

#include <array>
#include <tuple>
#include <vector>

#include "machine/machine.h"
#include "machine/mxdrv/mxdrv.h"
#include "machine/zindo/zindo.h"
#include "runtime/cpu.h"
#include "support/mdx_builder.h"
#include "support/run_on.h"

namespace machine::zindo {
namespace {

constexpr uint8_t PART_P = 8;
constexpr uint8_t PART_Q = 9;
constexpr uint16_t BLOCK_PCM_MUTE_BYTE = 7;

Regs mxdrv(uint16_t ax, Regs regs = {}) {
  regs.ax = ax;
  runtime::int86(mxdrv::INT_MXDRV, regs);
  return regs;
}

// An 8-bit sample of `bytes` bytes, sent in blocks.
void add_sample(int slot, size_t bytes = 256) {
  constexpr size_t BLOCK = 1024;
  uint16_t ds = runtime::program_segments().data;
  std::vector<uint8_t> data(BLOCK, 0x40);
  runtime::copy_in({ds, 0x400}, data.data(), data.size());
  Regs r;
  for (size_t at = 0; at < bytes; at += BLOCK) {
    r.ax = uint16_t(0x0500 | slot);
    r.ds = ds;
    r.si = 0x400;
    r.cx = uint16_t(std::min(BLOCK, bytes - at));
    runtime::int86(ZINDO_VECTOR, r);
  }
  r.ax = uint16_t(0x0600 | slot);
  r.cx = 0x0101;
  runtime::int86(ZINDO_VECTOR, r);
}

struct NoteSeen {
  size_t tick;  // 1 = the first tick after play
  PcmEvent event;
};

// Plays the song for `ticks` ticks with a sample in slots 100 and 101, `fade` a fade
// call before the first tick (speed, or none); ZINDO's note events with their ticks.
std::vector<NoteSeen> note_events(const test_support::MdxBuilder& song, size_t ticks, int fade = -1,
                                  size_t sample_bytes = 256) {
  Machine m({});
  std::vector<NoteSeen> seen;
  test_support::run_on(m, [&] {
    add_sample(100, sample_bytes);
    add_sample(101, sample_bytes);
    uint16_t ds = runtime::program_segments().data;
    std::vector<uint8_t> bytes = song.build();
    runtime::copy_in({ds, 0}, bytes.data(), bytes.size());
    Regs regs;
    regs.ds = ds;
    regs.bx = 0;
    regs.cx = uint16_t(bytes.size());
    ASSERT_FALSE(mxdrv(0x0200, regs).carry());
    Nanoseconds start = 0;
    m.zindo()->add_listener([&](const PcmEvent& e) {
      if (e.kind == PcmEvent::NOTE_ON || e.kind == PcmEvent::NOTE_OFF)
        seen.push_back({size_t((e.time_ns - start) / mxdrv::timer_b_period_ns(200)), e});
    });
    mxdrv(0x0400);
    start = m.clock().now_ns();
    if (fade >= 0) mxdrv(uint16_t(0x0A00 | fade));
    Nanoseconds until = start + Nanoseconds(ticks) * mxdrv::timer_b_period_ns(200) + 1;
    while (m.clock().next_event_ns() <= until) m.idle();
  });
  return seen;
}

// Each of P and Q plays one note every 4 ticks: P note 0, Q note 3.
std::vector<uint8_t> two_pcm_parts() {
  test_support::MdxBuilder song;
  song.track_count(16);
  song.track(PART_P).loop_point().note(0, 4).loop();
  song.track(PART_Q).loop_point().note(3, 4).loop();
  return song.build();
}

// Loads and plays the song with the PCM mute byte of MXDRV's block set to `mute`, for
// about 40 ticks.
void play_with_mute(Machine& m, uint8_t mute) {
  test_support::run_on(m, [&] {
    add_sample(100);
    add_sample(103);
    uint16_t ds = runtime::program_segments().data;
    std::vector<uint8_t> song = two_pcm_parts();
    runtime::copy_in({ds, 0}, song.data(), song.size());
    Regs regs;
    regs.ds = ds;
    regs.bx = 0;
    regs.cx = uint16_t(song.size());
    ASSERT_FALSE(mxdrv(0x0200, regs).carry());

    regs.bx = 0x200;
    mxdrv(0x0C00, regs);
    runtime::poke8(ds, 0x200 + BLOCK_PCM_MUTE_BYTE, mute);
    mxdrv(0x0C01, regs);

    mxdrv(0x0400);
    Nanoseconds until = m.clock().now_ns() + 40 * NS_PER_S / 70;
    while (m.clock().now_ns() < until) m.idle();
  });
}

TEST(PcmParts, EachPartPlaysTheSlotOfItsNote) {
  Machine m({});
  play_with_mute(m, 0x00);
  uint64_t p = m.zindo()->samples().sample(100)->plays;
  uint64_t q = m.zindo()->samples().sample(103)->plays;
  EXPECT_GE(p, 8u);
  EXPECT_EQ(q, p);
}

TEST(PcmParts, APartSwitchedOffInTheBlockPlaysNothing) {
  Machine m({});
  play_with_mute(m, 0x02);  // bit 1: Q
  EXPECT_GE(m.zindo()->samples().sample(100)->plays, 8u);
  EXPECT_EQ(m.zindo()->samples().sample(103)->plays, 0u);
}

// (tick, on, speed, pan) of each note event.
using Notes = std::vector<std::tuple<size_t, bool, uint8_t, uint8_t>>;

Notes notes_of(const std::vector<NoteSeen>& seen) {
  Notes notes;
  for (const NoteSeen& n : seen)
    notes.push_back({n.tick, n.event.kind == PcmEvent::NOTE_ON, n.event.kind == PcmEvent::NOTE_ON ? n.event.speed : 0,
                     n.event.pan});
  return notes;
}

// ED and p are kept and go with the next key on: a held note keeps its own.
TEST(PcmParts, RateAndPanGoWithEachKeyOn) {
  test_support::MdxBuilder song;
  song.track(PART_P).raw({0xED, 0x02}).legato().note(0, 4).raw({0xED, 0x00}).pan(1).note(0, 4);
  song.track(PART_P).note(1, 4).raw({0xED, 0x0B}).pan(2).note(1, 4).end();
  EXPECT_EQ(notes_of(note_events(song, 20)),
            (Notes{{1, true, 6, 3}, {9, true, 3, 1}, {13, true, 8, 2}, {17, false, 0, 0}}));
}

// A fade call before tick 1 at speed 0: level 10 in tick 20, 11 in tick 22. The note
// keyed on in tick 21 goes on to its key off; the next plays silent, in mode 0.
TEST(PcmParts, TheFadeSilencesTheAdpcmPartsLaterNotesFromLevel11) {
  test_support::MdxBuilder song;
  song.track(PART_P).note(0, 20).note(1, 10).rest(2).note(0, 4).end();
  EXPECT_EQ(notes_of(note_events(song, 40, 0)),
            (Notes{{1, true, 12, 3}, {21, true, 12, 3}, {31, false, 0, 0}, {33, true, 3, 0}, {37, false, 0, 0}}));
}

struct Pcm8VolumeCase {
  uint8_t volume_byte;  // FB operand: v 0-15, or 80h + the @v attenuation
  uint8_t volume;
  uint8_t pan;
};

class Pcm8Volumes : public testing::TestWithParam<Pcm8VolumeCase> {};

TEST_P(Pcm8Volumes, FromTheAttenuationAtTheKeyOn) {
  const Pcm8VolumeCase& c = GetParam();
  test_support::MdxBuilder song;
  song.track_count(16);
  song.track(PART_Q).raw({0xFB, c.volume_byte}).note(0, 4).end();
  std::vector<NoteSeen> seen = note_events(song, 3);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].event.volume, c.volume) << int(c.volume_byte);
  EXPECT_EQ(seen[0].event.pan, c.pan) << int(c.volume_byte);
}

INSTANTIATE_TEST_SUITE_P(Cases, Pcm8Volumes,
                         testing::Values(Pcm8VolumeCase{15, 15, 3}, Pcm8VolumeCase{0x82, 15, 3},
                                         Pcm8VolumeCase{0x83, 14, 3}, Pcm8VolumeCase{8, 8, 3},
                                         Pcm8VolumeCase{0x80 + 10, 12, 3}, Pcm8VolumeCase{0x80 + 11, 11, 3},
                                         Pcm8VolumeCase{0, 0, 3}, Pcm8VolumeCase{0x80 + 43, 0, 0}));

// The ADPCM part of a 9-track song reads a sample's length in 16 bits, at most FF00h
// bytes of codes; a PCM8 part plays it whole.
TEST(PcmParts, NineTrackLengthsKeepTheirLow16Bits) {
  constexpr size_t FRAMES = 139'290;  // 10100h bytes of codes at the slot's rate
  for (int tracks : {9, 16}) {
    test_support::MdxBuilder song;
    song.track_count(tracks);
    song.track(PART_P).note(0, 4).end();
    std::vector<NoteSeen> seen = note_events(song, 2, -1, FRAMES);
    ASSERT_EQ(seen.size(), 1u) << tracks;
    EXPECT_EQ(seen[0].event.frames, tracks == 9 ? 542u : FRAMES) << tracks;
  }
}

struct LengthCase {
  uint32_t bytes;  // of codes
  uint32_t kept;
};

class ShortLengths : public testing::TestWithParam<LengthCase> {};

TEST_P(ShortLengths, CutAtTheLow16BitsAndFF00h) {
  const LengthCase& c = GetParam();
  auto frames_of = [](uint32_t bytes) {
    return uint32_t((uint64_t(bytes) * 2 * SLOT_RATE_HZ + SOURCE_RATE_HZ - 1) / SOURCE_RATE_HZ);
  };
  EXPECT_EQ(played_frames(frames_of(c.bytes), true), frames_of(c.kept)) << c.bytes;
  EXPECT_EQ(played_frames(frames_of(c.bytes), false), frames_of(c.bytes)) << c.bytes;
}

INSTANTIATE_TEST_SUITE_P(Cases, ShortLengths,
                         testing::Values(LengthCase{0x10100, 0x100}, LengthCase{0xFF80, 0xFF00},
                                         LengthCase{0xFF00, 0xFF00}, LengthCase{0x1234, 0x1234},
                                         LengthCase{0x20000, 0}));

}  // namespace
}  // namespace machine::zindo
