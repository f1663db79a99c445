// MXDRV's PCM parts playing ZINDO's slots: note k of a part is slot 100 + k, and a
// part that MXDRV's block switches off plays nothing.
#include <gtest/gtest.h>

#include <array>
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

void add_sample(int slot) {
  uint16_t ds = runtime::program_segments().data;
  std::vector<uint8_t> data(256, 0x40);
  runtime::copy_in({ds, 0x400}, data.data(), data.size());
  Regs r;
  r.ax = uint16_t(0x0500 | slot);
  r.ds = ds;
  r.si = 0x400;
  r.cx = uint16_t(data.size());
  runtime::int86(ZINDO_VECTOR, r);
  r.ax = uint16_t(0x0600 | slot);
  r.cx = 0x0001;
  runtime::int86(ZINDO_VECTOR, r);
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

}  // namespace
}  // namespace machine::zindo
