// The port space: claimed ports reach their device, the rest is an empty bus.
#include <gtest/gtest.h>

#include <vector>

#include "machine/core/io_bus.h"

namespace machine {
namespace {

TEST(IoBus, ClaimedPortsReachTheirDeviceAndNoOther) {
  IoBus io;
  std::vector<std::pair<uint16_t, uint8_t>> written;
  for (uint16_t port : {uint16_t{0x0000}, uint16_t{0x007C}, uint16_t{0xFFFF}})
    io.claim(port, [port] { return uint8_t(port >> 4); }, [&written, port](uint8_t v) { written.push_back({port, v}); });
  io.out8(0x007C, 0x80);
  io.out8(0x007D, 0x11);  // a neighbour nobody claimed
  io.out8(0xFFFF, 0x22);
  io.out8(0x0000, 0x33);
  io.out8(0x017C, 0x44);  // the same low byte, another port
  EXPECT_EQ(written, (std::vector<std::pair<uint16_t, uint8_t>>{{0x007C, 0x80}, {0xFFFF, 0x22}, {0x0000, 0x33}}));
  EXPECT_EQ(io.in8(0x007C), 0x07);
  EXPECT_EQ(io.in8(0xFFFF), 0xFF);
  EXPECT_EQ(io.in8(0x0000), 0x00);
  EXPECT_EQ(io.in8(0x007D), 0xFF);
  EXPECT_EQ(io.in8(0x017C), 0xFF);
}

TEST(IoBus, AReaderOnlyOrWriterOnlyPortIsEmptyTheOtherWay) {
  IoBus io;
  int writes = 0;
  io.claim(0x40, [] { return uint8_t{0x12}; }, nullptr);
  io.claim(0x42, nullptr, [&writes](uint8_t) { ++writes; });
  io.out8(0x40, 1);
  EXPECT_EQ(io.in8(0x40), 0x12);
  EXPECT_EQ(io.in8(0x42), 0xFF);
  io.out8(0x42, 1);
  EXPECT_EQ(writes, 1);
}

TEST(IoBus, ALaterClaimReplacesTheEarlierOne) {
  IoBus io;
  std::vector<int> seen;
  io.claim(0xA8, [] { return uint8_t{1}; }, [&seen](uint8_t) { seen.push_back(1); });
  io.claim(0xA8, [] { return uint8_t{2}; }, [&seen](uint8_t) { seen.push_back(2); });
  io.out8(0xA8, 0);
  EXPECT_EQ(io.in8(0xA8), 2);
  EXPECT_EQ(seen, (std::vector<int>{2}));
}

}  // namespace
}  // namespace machine
