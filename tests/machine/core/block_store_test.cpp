// Block stores against the stores one at a time that they stand for: copy_in as a
// poke8 per byte, copy_in_words as a poke16 per word and a poke8 for an odd last byte.
// Each leaves the same memory at the same virtual time, and an interrupt falling due
// during the block is served before the same access, with the memory as far written.
#include <gtest/gtest.h>

#include <vector>

#include "machine/machine.h"
#include "machine/pc98/graphics.h"
#include "runtime/cpu.h"
#include "support/run_on.h"

namespace machine {
namespace {

using test_support::run_on;

constexpr uint8_t SOUND_VECTOR = 0x14;  // IRQ 12 through the slave PIC
constexpr uint8_t SOUND_MASK_BIT = 0x10;

enum class Store { BYTES, WORDS };

// When the interrupt request comes, in platform calls of the block.
constexpr int NO_REQUEST = -1;
constexpr int WAITING_BEFORE = 0;  // raised while masked, unmasked by the call before the block

struct BlockCase {
  const char* name;
  Store store;
  FarPtr to;
  size_t bytes;
  uint8_t grcg_mode;  // 00h off, 80h TDW, C0h RMW
  int request_at;     // call of the block whose step raises it (1 = the first), or the above
};

void PrintTo(const BlockCase& c, std::ostream* os) { *os << c.name; }

// What a run can have changed: the four planes and the 64 KiB of RAM from segment 2000h.
struct Snapshot {
  Nanoseconds now_ns = 0;
  std::vector<uint8_t> bytes;
  bool operator==(const Snapshot&) const = default;
};

constexpr uint32_t RAM_AREA = 0x20000;

Snapshot snapshot(Machine& m) {
  Snapshot s{m.clock().now_ns(), {}};
  for (int p = 0; p < pc98::Graphics::PLANES; ++p) {
    pc98::Graphics::PlaneView plane = m.graphics().plane(p);
    for (size_t offset = 0; offset < plane.size(); ++offset) s.bytes.push_back(plane[offset]);
  }
  const uint8_t* ram = m.memory().ram(RAM_AREA);
  s.bytes.insert(s.bytes.end(), ram, ram + 0x10000);
  return s;
}

struct Outcome {
  std::vector<Snapshot> in_handler;
  Snapshot after;
};

MachineConfig without_mxdrv() {
  MachineConfig config;
  config.mxdrv_version.reset();
  return config;
}

// The case's block, stored by `block` (the block call, or the calls one at a time).
template <typename Block>
Outcome run_case(const BlockCase& c, Block block) {
  Machine m(without_mxdrv());
  Outcome outcome;
  std::vector<uint8_t> source(c.bytes);
  for (size_t i = 0; i < c.bytes; ++i) source[i] = uint8_t(0x35 + 0x4B * i);
  run_on(m, [&] {
    // Analog mode, so that the intensity plane takes part; something in every byte the
    // block reaches, put there with the GRCG off.
    runtime::out8(0x6A, 0x01);
    for (size_t i = 0; i < c.bytes; ++i) runtime::poke8(c.to + uint16_t(i), uint8_t(0xA5 ^ i));
    runtime::out8(0x7C, c.grcg_mode);
    for (uint8_t tile : {0x0F, 0xF0, 0x3C, 0xC3}) runtime::out8(0x7E, tile);
    // The handler looks at the memory, then stores in the middle of the block with new
    // tiles: what follows of the block lands under them too.
    FarPtr handler = runtime::install_handler([&](Regs&) {
      outcome.in_handler.push_back(snapshot(m));
      for (uint8_t tile : {0xFF, 0x00, 0x55, 0xAA}) runtime::out8(0x7E, tile);
      runtime::poke8(c.to + uint16_t(c.bytes / 2), 0x5A);
      runtime::out8(PORT_PIC_SLAVE_COMMAND, PIC_EOI);
      runtime::out8(PORT_PIC_MASTER_COMMAND, PIC_EOI);
    });
    m.cpu().set_vector(SOUND_VECTOR, handler);
    if (c.request_at == WAITING_BEFORE) {
      runtime::out8(PORT_PIC_SLAVE_MASK, SOUND_MASK_BIT);
      m.pic().raise(IRQ_SOUND);
      runtime::out8(PORT_PIC_SLAVE_MASK, 0x00);
    } else if (c.request_at != NO_REQUEST) {
      m.clock().schedule_in(Nanoseconds(c.request_at) * PLATFORM_CALL_NS - 1, [&] { m.pic().raise(IRQ_SOUND); });
    }
    block(source);
    runtime::peek8(0, 0);  // a request falling due just after the block is served here
  });
  outcome.after = snapshot(m);
  return outcome;
}

class BlockStore : public testing::TestWithParam<BlockCase> {};

TEST_P(BlockStore, MatchesTheStoresOneAtATime) {
  const BlockCase c = GetParam();
  Outcome one_by_one = run_case(c, [&](const std::vector<uint8_t>& source) {
    if (c.store == Store::BYTES) {
      for (size_t i = 0; i < source.size(); ++i) runtime::poke8(c.to + uint16_t(i), source[i]);
      return;
    }
    size_t i = 0;
    for (; i + 1 < source.size(); i += 2)
      runtime::poke16(c.to + uint16_t(i), uint16_t(source[i] | source[i + 1] << 8));
    if (i < source.size()) runtime::poke8(c.to + uint16_t(i), source[i]);
  });
  Outcome block = run_case(c, [&](const std::vector<uint8_t>& source) {
    if (c.store == Store::BYTES) {
      runtime::copy_in(c.to, source.data(), source.size());
    } else {
      runtime::copy_in_words(c.to, source.data(), source.size());
    }
  });
  EXPECT_EQ(one_by_one.in_handler.size(), c.request_at == NO_REQUEST ? 0u : 1u);
  ASSERT_EQ(block.in_handler.size(), one_by_one.in_handler.size());
  for (size_t i = 0; i < block.in_handler.size(); ++i) {
    EXPECT_EQ(block.in_handler[i].now_ns, one_by_one.in_handler[i].now_ns);
    EXPECT_TRUE(block.in_handler[i].bytes == one_by_one.in_handler[i].bytes) << "memory as the handler saw it";
  }
  EXPECT_EQ(block.after.now_ns, one_by_one.after.now_ns);
  EXPECT_TRUE(block.after.bytes == one_by_one.after.bytes) << "memory after the block";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BlockStore,
    testing::Values(
        BlockCase{"words_in_ram_odd_length", Store::WORDS, {0x2000, 0x0100}, 33, 0x00, 5},
        BlockCase{"words_in_ram_across_the_segment_wrap", Store::WORDS, {0x2000, 0xFFF1}, 40, 0x00, 8},
        BlockCase{"words_in_ram_request_at_the_last_byte", Store::WORDS, {0x2000, 0x0100}, 33, 0x00, 17},
        BlockCase{"words_in_ram_request_just_after", Store::WORDS, {0x2000, 0x0100}, 32, 0x00, 17},
        BlockCase{"words_in_ram_no_request", Store::WORDS, {0x2000, 0x0100}, 31, 0x00, NO_REQUEST},
        BlockCase{"words_none", Store::WORDS, {0x2000, 0x0100}, 0, 0x00, NO_REQUEST},
        BlockCase{"bytes_none", Store::BYTES, {0x2000, 0x0100}, 0, 0x00, NO_REQUEST},
        BlockCase{"words_grcg_off_across_a_page", Store::WORDS, {0xA800, 0x07F5}, 24, 0x00, 6},
        BlockCase{"words_tdw_across_a_page", Store::WORDS, {0xA800, 0x07F5}, 24, 0x80, 6},
        BlockCase{"words_rmw_across_a_page", Store::WORDS, {0xB800, 0x0FF4}, 25, 0xC0, 4},
        BlockCase{"words_tdw_blue_into_red", Store::WORDS, {0xA800, 0x7FF3}, 30, 0x80, 7},
        BlockCase{"words_rmw_across_the_segment_wrap", Store::WORDS, {0xA800, 0xFFF9}, 20, 0xC0, 4},
        BlockCase{"words_tdw_across_the_segment_wrap", Store::WORDS, {0xA800, 0xFFF8}, 21, 0x80, 5},
        BlockCase{"words_rmw_intensity_plane", Store::WORDS, {0xE000, 0x07F8}, 16, 0xC5, 3},
        BlockCase{"words_rmw_request_waiting_before", Store::WORDS, {0xA800, 0x0500}, 16, 0xC0, WAITING_BEFORE},
        BlockCase{"bytes_in_ram_across_the_segment_wrap", Store::BYTES, {0x2000, 0xFFF6}, 20, 0x00, 9},
        BlockCase{"bytes_rmw_across_a_page", Store::BYTES, {0xA800, 0x07F8}, 16, 0xC0, 5},
        BlockCase{"bytes_tdw_request_waiting_before", Store::BYTES, {0xA800, 0x0500}, 16, 0x80, WAITING_BEFORE}),
    [](const testing::TestParamInfo<BlockCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace machine
