// The device table as read from MXDRV at the main loop's entry, and the overlap rule
// that every assignment sent to MXDRV passes.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "drivers/data_buffers.h"
#include "machine/mxdrv/mxdrv.h"
#include "runtime/cpu.h"
#include "screens/panel_fixture.h"

namespace screens {
namespace {

using Assignment = std::array<uint8_t, FM_PARTS>;

class DeviceTable : public PanelTest {
 protected:
  Assignment assigned() { return machine.mxdrv()->devices().assignment(); }
  int send(const Assignment& a) {
    int result = -1;
    run([&] {
      uint8_t sent[FM_PARTS];
      std::copy(a.begin(), a.end(), sent);
      result = send_devices(sent);
    });
    return result;
  }
};

TEST_F(DeviceTable, ReadsNamesCountAndTheThreeAssignments) {
  run([] {
    // The first four entries differ from the start assignment 1 to 8, so base_devices, which must
    // keep the start values, can be told from part_devices and song_devices, which take the
    // current ones.
    uint8_t chosen[FM_PARTS] = {2, 1, 9, 0, 5, 6, 7, 8};
    send_devices(chosen);
    read_device_table();
  });
  // Device 0 stands for none and is not counted: a count of 11 makes 11 the last valid index and
  // 12 the first that gives an empty name.
  EXPECT_EQ(device_count, 11);
  EXPECT_STREQ(device_names[0], "------");
  EXPECT_STREQ(device_names[1], "OPM 1");
  EXPECT_STREQ(device_names[11], "SSG 3");
  EXPECT_STREQ(device_name(12), "");
  const Assignment start_base = {1, 2, 3, 4, 5, 6, 7, 8};
  const Assignment current = {2, 1, 9, 0, 5, 6, 7, 8};
  EXPECT_TRUE(std::equal(current.begin(), current.end(), part_devices));
  EXPECT_TRUE(std::equal(current.begin(), current.end(), song_devices));
  EXPECT_TRUE(std::equal(start_base.begin(), start_base.end(), base_devices));
  EXPECT_EQ(machine.mxdrv()->devices().base(), start_base);
}

// A driver in front of MXDRV that claims 40 devices with names of eight characters.
TEST_F(DeviceTable, TakesAtMostTheDevicesThatHaveANameEntry) {
  run([&] {
    const runtime::FarPtr mxdrv = machine.cpu().vector(machine::mxdrv::INT_MXDRV);
    const runtime::FarPtr boaster = runtime::install_handler([mxdrv](runtime::Regs& regs) {
      // Only the table request is answered here; other calls must still reach the real driver
      // through the vector saved above.
      if (regs.ax != 0x0D02) {
        runtime::far_call(mxdrv, regs);
        return;
      }
      // Fills 32 entries of eight bytes with A to H and no terminator, so the reader has to give
      // up the eighth character to end each string.
      for (uint16_t i = 0; i < 32 * 8; ++i) runtime::poke8(regs.ds_bx() + i, uint8_t('A' + i % 8));
      regs.set_al(40);
    });
    machine.cpu().set_vector(machine::mxdrv::INT_MXDRV, boaster);
    read_device_table();
    machine.cpu().set_vector(machine::mxdrv::INT_MXDRV, mxdrv);
  });
  // Index 0 takes one of the 32 entries, so the claimed 40 is cut to 31, and device_name(40) is
  // empty although the driver claimed that device.
  EXPECT_EQ(device_count, 31);
  EXPECT_STREQ(device_names[0], "ABCDEFG");
  EXPECT_STREQ(device_names[31], "ABCDEFG");
  EXPECT_STREQ(device_name(40), "");
  EXPECT_STREQ(device_name(255), "");
}

struct SendCase {
  const char* name;
  Assignment assignment;
  int result;
};

class OverlapRule : public DeviceTable, public testing::WithParamInterface<SendCase> {};

TEST_P(OverlapRule, RefusesOneDeviceOnTwoParts) {
  // None of the cases equals this assignment, so a refused send that changed MXDRV anyway would
  // show.
  const Assignment before = {8, 7, 6, 5, 4, 3, 2, 1};
  ASSERT_EQ(send(before), DEVICES_SENT);
  EXPECT_EQ(send(GetParam().assignment), GetParam().result);
  EXPECT_EQ(assigned(), GetParam().result == DEVICES_SENT ? GetParam().assignment : before);
}

// Zero may repeat, another device may not. The doubled pairs are neighbours, the two ends, the
// last two and a pair split by a zero.
INSTANTIATE_TEST_SUITE_P(
    Assignments, OverlapRule,
    testing::Values(SendCase{"all_different", {1, 2, 3, 4, 5, 6, 7, 8}, DEVICES_SENT},
                    SendCase{"many_on_device_0", {0, 0, 3, 0, 0, 9, 0, 0}, DEVICES_SENT},
                    SendCase{"all_on_device_0", {0, 0, 0, 0, 0, 0, 0, 0}, DEVICES_SENT},
                    SendCase{"first_and_second", {1, 1, 3, 4, 5, 6, 7, 8}, DEVICES_OVERLAP},
                    SendCase{"first_and_last", {1, 2, 3, 4, 5, 6, 7, 1}, DEVICES_OVERLAP},
                    SendCase{"seventh_and_eighth", {0, 0, 0, 0, 0, 0, 11, 11}, DEVICES_OVERLAP},
                    SendCase{"among_zeros", {0, 5, 0, 5, 0, 0, 0, 0}, DEVICES_OVERLAP}),
    [](const testing::TestParamInfo<SendCase>& info) { return std::string(info.param.name); });

// toggle_part does not look at the refusal: the switch and the name change all the same.
TEST_F(DeviceTable, ASwitchChangesEvenWhenMxdrvKeepsItsAssignment) {
  start();
  run([] {
    // MXDRV now holds one device twice, as a program before could have left it.
    const uint8_t doubled[FM_PARTS] = {1, 1, 3, 4, 5, 6, 7, 8};
    const runtime::FarPtr buffer = drivers::data_buffer(drivers::BUFFER_DEVICES);
    runtime::copy_in(buffer, doubled, FM_PARTS);
    // Sent straight to the driver, because send_devices would refuse the doubled 1.
    drivers::mxdrv_devices(drivers::MXDRV_DEVICES_SEND, buffer);
    toggle_part(3);
  });
  // Even without part C device 1 is there twice, so the send is refused and C keeps 3 in MXDRV,
  // while part_on has lost bit 2, the bit of part 3.
  EXPECT_EQ(assigned(), (Assignment{1, 1, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(part_on, 0xFB);
}

}  // namespace
}  // namespace screens
