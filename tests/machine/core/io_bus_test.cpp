// The port space: claimed ports reach their device, the rest is an empty bus.
#include <gtest/gtest.h>

#include <vector>

#include "machine/core/io_bus.h"

namespace machine {
namespace {

// A device that notes what its ports are written; each reads as `value`.
struct Device {
  uint8_t value = 0;
  std::vector<uint8_t> written;

  static uint8_t read(void* device) { return static_cast<Device*>(device)->value; }
  static void write(void* device, uint8_t v) { static_cast<Device*>(device)->written.push_back(v); }
};

TEST(IoBus, ClaimedPortsReachTheirDeviceAndNoOther) {
  IoBus io;
  Device low{0x00, {}}, grcg{0x07, {}}, top{0xFE, {}};
  io.claim(0x0000, &low, Device::read, Device::write);
  io.claim(0x007C, &grcg, Device::read, Device::write);
  io.claim(0xFFFF, &top, Device::read, Device::write);
  io.out8(0x007C, 0x80);
  io.out8(0x007D, 0x11);  // a neighbour nobody claimed
  io.out8(0xFFFF, 0x22);
  io.out8(0x0000, 0x33);
  io.out8(0x017C, 0x44);  // the same low byte, another port
  EXPECT_EQ(grcg.written, (std::vector<uint8_t>{0x80}));
  EXPECT_EQ(top.written, (std::vector<uint8_t>{0x22}));
  EXPECT_EQ(low.written, (std::vector<uint8_t>{0x33}));
  EXPECT_EQ(io.in8(0x007C), 0x07);
  EXPECT_EQ(io.in8(0xFFFF), 0xFE);
  EXPECT_EQ(io.in8(0x0000), 0x00);
  EXPECT_EQ(io.in8(0x007D), 0xFF);
  EXPECT_EQ(io.in8(0x017C), 0xFF);
}

TEST(IoBus, AReaderOnlyOrWriterOnlyPortIsEmptyTheOtherWay) {
  IoBus io;
  Device reader{0x12, {}}, writer{0x34, {}};
  io.claim(0x40, &reader, Device::read, nullptr);
  io.claim(0x42, &writer, nullptr, Device::write);
  io.out8(0x40, 1);
  EXPECT_EQ(io.in8(0x40), 0x12);
  EXPECT_EQ(io.in8(0x42), 0xFF);
  io.out8(0x42, 1);
  EXPECT_TRUE(reader.written.empty());
  EXPECT_EQ(writer.written, (std::vector<uint8_t>{1}));
}

TEST(IoBus, ALaterClaimReplacesTheEarlierOne) {
  IoBus io;
  Device first{1, {}}, second{2, {}};
  io.claim(0xA8, &first, Device::read, Device::write);
  io.claim(0xA8, &second, Device::read, Device::write);
  io.out8(0xA8, 0);
  EXPECT_EQ(io.in8(0xA8), 2);
  EXPECT_TRUE(first.written.empty());
  EXPECT_EQ(second.written, (std::vector<uint8_t>{0}));
}

}  // namespace
}  // namespace machine
