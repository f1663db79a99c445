// Memory blocks from the arena: sizes as DOS counts them, failure with the largest
// free block, and the blocks of a process given back when it ends.
#include "dos_fixture.h"

namespace machine::dos::test {
namespace {

// Checks the arithmetic of DOS memory blocks from programs run in machines of a chosen size. Sizes
// are counted in paragraphs of 16 bytes, 64 to a KiB, and every block costs one more for its
// header. Tests probe the free space with a request too large to succeed, and the last one runs
// two programs in one machine to see that the first left nothing behind.
MachineConfig with_memory(uint32_t kib) {
  MachineConfig config;
  config.mem_kib = kib;
  return config;
}

uint16_t largest_free() {
  uint16_t segment = 0, largest = 0;
  // FFFFh paragraphs are almost 1 MiB, more than these machines have, so the call fails, takes
  // nothing and reports the largest block.
  EXPECT_EQ(rd::alloc(0xFFFF, segment, largest), rd::ERROR_INSUFFICIENT_MEMORY);
  return largest;
}

TEST(Memory, AllocationFailsWithTheLargestFreeBlock) {
  Machine m(with_memory(100));
  run(m, [&] {
    EXPECT_EQ(largest_free(), 100 * 64);
    uint16_t a = 0, b = 0, largest = 0;
    ASSERT_EQ(rd::alloc(4096, a, largest), 0);
    // Each block lies one paragraph behind its header.
    EXPECT_EQ(largest_free(), 100 * 64 - 4096 - 1);
    EXPECT_EQ(rd::alloc(3000, b, largest), rd::ERROR_INSUFFICIENT_MEMORY);
    EXPECT_EQ(largest, 100 * 64 - 4096 - 1);
    ASSERT_EQ(rd::alloc(largest, b, largest), 0);
    // Block a covers 4096 paragraphs and the header of b takes the next one.
    EXPECT_EQ(b, a + 4096 + 1);
    EXPECT_EQ(largest_free(), 0);
    EXPECT_EQ(rd::free(a), 0);
    EXPECT_EQ(largest_free(), 4096);
  });
}

TEST(Memory, BlocksLieAboveTheProgramAndItsEnvironment) {
  Machine m(with_memory(64));
  run(m, [&] {
    uint16_t segment = 0, largest = 0;
    ASSERT_EQ(rd::alloc(16, segment, largest), 0);
    runtime::ProgramSegments program = runtime::program_segments();
    // The data segment spans 1000h paragraphs, 64 KiB, and the block must start at its end or
    // above.
    EXPECT_GT(segment, program.data + 0x1000 - 1);
    EXPECT_LT(runtime::peek16(program.psp, 0x2C), program.psp);
    EXPECT_EQ(runtime::peek16(program.psp, 0x02), program.data + 0x1000);
    EXPECT_GE(program.psp, m.resident_end());
  });
}

TEST(Memory, ResizeGrowsInPlaceOrTellsHowFarItCould) {
  Machine m(with_memory(64));
  run(m, [&] {
    uint16_t a = 0, b = 0, c = 0, largest = 0;
    ASSERT_EQ(rd::alloc(100, a, largest), 0);
    ASSERT_EQ(rd::alloc(100, b, largest), 0);
    ASSERT_EQ(rd::alloc(100, c, largest), 0);
    EXPECT_EQ(rd::resize(a, 150, largest), rd::ERROR_INSUFFICIENT_MEMORY);
    EXPECT_EQ(largest, 100);
    ASSERT_EQ(rd::free(b), 0);
    EXPECT_EQ(rd::resize(a, 300, largest), rd::ERROR_INSUFFICIENT_MEMORY);
    // Its own 100, the header of the freed b and the 100 behind it; c stops it there.
    EXPECT_EQ(largest, 201);
    EXPECT_EQ(rd::resize(a, 201, largest), 0);
    EXPECT_EQ(rd::resize(a, 10, largest), 0);
    uint16_t again = 0;
    ASSERT_EQ(rd::alloc(190, again, largest), 0);
    // Shrunk to 10, a leaves 191 paragraphs: one for the new header and 190 for the block.
    EXPECT_EQ(again, a + 11);
    EXPECT_EQ(rd::free(b), rd::ERROR_INVALID_BLOCK);
    EXPECT_EQ(rd::resize(0x1234, 1, largest), rd::ERROR_INVALID_BLOCK);
  });
}

TEST(Memory, TheBlocksOfAProcessAreFreedWhenItEnds) {
  Machine m(with_memory(100));
  uint16_t largest_at_start = 0;
  nlohmann::json while_running;
  run(m, [&] {
    largest_at_start = largest_free();
    uint16_t a = 0, b = 0, largest = 0;
    rd::alloc(4096, a, largest);
    rd::alloc(600, b, largest);
    while_running = m.dos().state_json()["blocks"];
    // Ends the program with both blocks still held, so freeing them falls to DOS.
    rd::exit(1);
  });
  EXPECT_EQ(while_running.size(), 2u);
  EXPECT_EQ(while_running[0]["paragraphs"], 4096);
  EXPECT_EQ(while_running[1]["paragraphs"], 600);
  nlohmann::json state = m.dos().state_json();
  EXPECT_EQ(state["blocks"], nlohmann::json::array());
  EXPECT_EQ(state["blocks_at_exit"], while_running);
  run(m, [&] { EXPECT_EQ(largest_free(), largest_at_start); });
}

}  // namespace
}  // namespace machine::dos::test
