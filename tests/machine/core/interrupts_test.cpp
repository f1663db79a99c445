// Interrupt delivery at platform calls: vectors as far pointers in memory, the
// interrupt flag, the PIC's mask, priority and end-of-interrupt.
#include <gtest/gtest.h>

#include "machine/machine.h"
#include "runtime/cpu.h"

namespace machine {
namespace {

using runtime::InterruptsDisabled;

TEST(SoftwareInterrupt, RunsTheRoutineTheVectorPointsAtWithInterruptsOff) {
  Machine m({});
  // Starts true so that the check at the end also fails when the routine is never entered.
  bool flag_inside = true;
  m.run_program(
      [&] {
        FarPtr at = runtime::install_handler([&](Regs& r) {
          flag_inside = runtime::interrupts_enabled();
          r.ax = uint16_t(r.ax + 1);
        });
        // The vector of interrupt n is a far pointer at 0000:n*4, offset word first: for F0h the
        // offset goes to 03C0h and the segment to 03C2h. Poking it by hand shows that int86
        // follows what memory holds.
        runtime::poke16(0, 0xF0 * 4, at.off);
        runtime::poke16(0, 0xF0 * 4 + 2, at.seg);
        Regs r;
        r.ax = 41;
        runtime::int86(0xF0, r);
        EXPECT_EQ(r.ax, 42);
        EXPECT_TRUE(runtime::interrupts_enabled());
        return 0;
      },
      "");
  EXPECT_FALSE(flag_inside);
}

TEST(SoftwareInterrupt, AVectorWithNoRoutineReturnsAtOnce) {
  Machine m({});
  m.run_program(
      [&] {
        Regs r;
        r.ax = 7;
        runtime::int86(0x70, r);
        EXPECT_EQ(r.ax, 7);
        return 0;
      },
      "");
  // The call through the unset vector leaves AX alone and is counted as a stray one.
  EXPECT_EQ(m.cpu().stray_calls(), 1u);
}

struct HardwareCase {
  bool masked;
  bool interrupts_on;
  int expected_calls;
};

class HardwareInterrupt : public testing::TestWithParam<HardwareCase> {};

TEST_P(HardwareInterrupt, IsServedOnlyUnmaskedWithTheFlagSet) {
  const HardwareCase c = GetParam();
  Machine m({});
  int calls = 0;
  m.run_program(
      [&] {
        FarPtr at = runtime::install_handler([&](Regs&) {
          ++calls;
          // This request passes through both controllers, so each needs its own end of interrupt,
          // the slave's first.
          runtime::out8(PORT_PIC_SLAVE_COMMAND, PIC_EOI);
          runtime::out8(PORT_PIC_MASTER_COMMAND, PIC_EOI);
        });
        m.cpu().set_vector(0x14, at);
        // Bit 4 (10h) of the slave's mask covers the line behind vector 14h.
        runtime::out8(PORT_PIC_SLAVE_MASK, c.masked ? 0x10 : 0x00);
        if (!c.interrupts_on) runtime::cli();
        m.pic().raise(IRQ_SOUND);
        // Requests are served at platform calls, so these polls give the handler its chances to
        // run; one raise still makes one call, not five.
        for (int i = 0; i < 5; ++i) runtime::peek8(0, 0);
        return 0;
      },
      "");
  EXPECT_EQ(calls, c.expected_calls);
}

INSTANTIATE_TEST_SUITE_P(Cases, HardwareInterrupt,
                         testing::Values(HardwareCase{false, true, 1}, HardwareCase{true, true, 0},
                                         HardwareCase{false, false, 0}));

TEST(HardwareInterrupt, WaitsInsideACliScopeAndComesRightAfterIt) {
  Machine m({});
  std::vector<int> order;
  m.run_program(
      [&] {
        FarPtr at = runtime::install_handler([&](Regs&) {
          order.push_back(2);
          runtime::out8(PORT_PIC_MASTER_COMMAND, PIC_EOI);
        });
        m.cpu().set_vector(0x0A, at);
        {
          InterruptsDisabled guard;
          m.pic().raise(IRQ_VSYNC);
          runtime::peek8(0, 0);
          order.push_back(1);
        }
        // No platform call stands between the end of the scope and this line, so the order 1, 2, 3
        // holds only if closing the guard serves the waiting request itself.
        order.push_back(3);
        return 0;
      },
      "");
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(HardwareInterrupt, AnotherRequestWaitsForTheEndOfInterrupt) {
  Machine m({});
  int calls = 0;
  bool send_eoi = false;
  m.run_program(
      [&] {
        FarPtr at = runtime::install_handler([&](Regs&) {
          ++calls;
          if (send_eoi) runtime::out8(PORT_PIC_MASTER_COMMAND, PIC_EOI);
        });
        m.cpu().set_vector(0x0A, at);
        m.pic().raise(IRQ_VSYNC);
        runtime::peek8(0, 0);
        // The first run sent no end of interrupt, so the line is still in service and this second
        // request stays pending through the next poll.
        m.pic().raise(IRQ_VSYNC);
        runtime::peek8(0, 0);
        EXPECT_EQ(calls, 1);
        send_eoi = true;
        // Ends the first run's service from the main line, which lets the pending request in; with
        // send_eoi now set, the second run ends its own.
        runtime::out8(PORT_PIC_MASTER_COMMAND, PIC_EOI);
        runtime::peek8(0, 0);
        EXPECT_EQ(calls, 2);
        return 0;
      },
      "");
}

}  // namespace
}  // namespace machine
