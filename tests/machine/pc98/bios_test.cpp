// The BIOS routines: INT 18h's keyboard and CRT functions, polling that lets virtual
// time pass, the hardware interrupts' default routines and the STOP key.
#include <gtest/gtest.h>

#include "machine/core/bios_area.h"
#include "machine/machine.h"
#include "machine/pc98/bios.h"
#include "machine/pc98/graphics.h"
#include "machine/pc98/keyboard.h"
#include "machine/pc98/text_screen.h"
#include "runtime/cpu.h"
#include "support/run_on.h"

namespace machine::pc98 {
namespace {

using test_support::run_on;

// Calls the BIOS as a program would, through INT 18h and the interrupt vectors, and checks the
// answers against the devices of the same Machine. Program code runs inside run_on, where the
// runtime's free functions act on that machine; the checks outside it read the devices directly.
// Tests that need a key at a certain time schedule it on the virtual clock before run_on starts,
// so it arrives only if the BIOS call lets time pass.
constexpr uint8_t SCAN_A = 0x1D;

Regs bios(uint8_t function, uint16_t dx = 0) {
  Regs r;
  r.set_ah(function);
  r.dx = dx;
  runtime::int86(INT_BIOS, r);
  return r;
}

class BiosTest : public testing::Test {
 protected:
  Machine m{{}};
};

TEST_F(BiosTest, TakeKeyReportsNoneThenTheKeyWordAndRemovesIt) {
  run_on(m, [&] {
    Regs none = bios(0x05);
    EXPECT_EQ(none.bh(), 0);
    // With no key AX comes back as it was passed, so only BH tells whether AX holds a key word.
    EXPECT_EQ(none.ah(), 0x05);
    m.keyboard().key_down(SCAN_A);
    m.keyboard().key_down(SCAN_ESC);
    Regs first = bios(0x05);
    EXPECT_EQ(first.bh(), 1);
    // The scan code is the high byte and the character the low one: 1Dh and 61h, a small a. ESC
    // has scan code 00h, hence 001Bh below.
    EXPECT_EQ(first.ax, 0x1D61);
    EXPECT_EQ(bios(0x05).ax, 0x001B);
    EXPECT_EQ(bios(0x05).bh(), 0);
  });
}

TEST_F(BiosTest, PeekKeyLeavesTheWordInTheBuffer) {
  run_on(m, [&] {
    EXPECT_EQ(bios(0x01).bh(), 0);
    m.keyboard().key_down(SCAN_RETURN);
    Regs peek = bios(0x01);
    EXPECT_EQ(peek.bh(), 1);
    EXPECT_EQ(peek.ax, 0x1C0D);
    EXPECT_EQ(bios(0x05).ax, 0x1C0D);
  });
}

TEST_F(BiosTest, ShiftStateComesInAl) {
  run_on(m, [&] {
    EXPECT_EQ(bios(0x02).al(), 0);
    m.keyboard().key_down(SCAN_GRPH);
    m.keyboard().key_down(SCAN_CTRL);
    m.keyboard().toggle_kana();
    EXPECT_EQ(bios(0x02).al(), SHIFT_STATE_GRPH | SHIFT_STATE_CTRL | SHIFT_STATE_KANA);
  });
}

// Nothing else in the loop moves the clock, so a poll that finds no key must do it, or the
// scheduled key would never come.
TEST_F(BiosTest, PollingWithNoKeyLetsVirtualTimePassFrameByFrame) {
  m.clock().schedule_at(NS_PER_S, [&] { m.keyboard().key_down(SCAN_SPACE); });
  int polls = 0;
  uint16_t word = 0;
  run_on(m, [&] {
    for (;;) {
      ++polls;
      Regs r = bios(0x05);
      if (r.bh()) {
        word = r.ax;
        break;
      }
      // Ends the loop if time stands still. The assertion returns from the lambda only, so the
      // checks below it still run.
      ASSERT_LT(polls, 1000);
    }
  });
  EXPECT_EQ(word, 0x3420);
  EXPECT_GE(m.clock().now_ns(), NS_PER_S);
  // One poll for each of the 56 frames of that second, one to reach the key, one to take it.
  EXPECT_EQ(polls, 58);
}

TEST_F(BiosTest, WaitForKeyLetsTimeAndInterruptsRunUntilAKeyComes) {
  m.clock().schedule_at(200 * NS_PER_MS, [&] { m.keyboard().key_down(SCAN_F1); });
  int frames = 0;
  uint16_t word = 0;
  bool flag_after = false;
  run_on(m, [&] {
    // Vector 0Ah is IRQ 2, the vertical sync. A write to port 64h asks for one such interrupt, so
    // the handler has to write it again to get the next.
    m.cpu().set_vector(0x0A, runtime::install_handler([&](Regs&) {
      ++frames;
      runtime::out8(0x64, 0);
      runtime::out8(PORT_PIC_MASTER_COMMAND, PIC_EOI);
    }));
    runtime::out8(0x64, 0);
    // The wait starts with interrupts off, yet frames must be counted: the BIOS lets them in while
    // it waits and gives the caller's disabled state back on return.
    runtime::cli();
    word = bios(0x00).ax;
    flag_after = runtime::interrupts_enabled();
    runtime::sti();
  });
  EXPECT_EQ(word, 0x6200);
  EXPECT_GE(m.clock().now_ns(), 200 * NS_PER_MS);
  // 200 ms at about 56 frames a second hold 11 frames; 10 leaves room for the phase at the start.
  EXPECT_GE(frames, 10);
  EXPECT_FALSE(flag_after);
}

TEST_F(BiosTest, CursorFunctionsDriveTheTextCursor) {
  run_on(m, [&] {
    bios(0x12);
    EXPECT_FALSE(m.text().cursor_visible());
    bios(0x11);
    EXPECT_TRUE(m.text().cursor_visible());
    // DX is a byte offset into text memory with two bytes to a cell: (3 * 80 + 10) * 2 = 500 is
    // row 3, column 10.
    bios(0x13, (3 * 80 + 10) * 2);
    EXPECT_EQ(m.text().cursor().column, 10);
    EXPECT_EQ(m.text().cursor().row, 3);
    // 4000 is the first offset past the 25 rows; the cursor stays where it was.
    bios(0x13, 80 * 25 * 2);
    EXPECT_EQ(m.text().cursor().row, 3);
  });
  // The dump gives column, then row, both counted from 1.
  EXPECT_EQ(m.text().state_json()["cursor"], nlohmann::json::array({11, 4}));
}

TEST_F(BiosTest, GraphicsDisplayOnAndOff) {
  run_on(m, [&] {
    bios(0x40);
    EXPECT_TRUE(m.graphics().shown());
    bios(0x41);
    EXPECT_FALSE(m.graphics().shown());
  });
}

TEST_F(BiosTest, AnUnknownFunctionChangesNothing) {
  run_on(m, [&] {
    m.keyboard().key_down(SCAN_A);
    Regs r = bios(0x7F, 0x1234);
    EXPECT_EQ(r.ax, 0x7F00);
    EXPECT_EQ(r.dx, 0x1234);
    EXPECT_EQ(m.keyboard().buffered(), 1u);
  });
}

TEST_F(BiosTest, HardwareInterruptsWithNoProgramHandlerAreEndedAndHarmless) {
  int frames = 0;
  run_on(m, [&] {
    for (int irq : {0, 2, 3, 5, 9, IRQ_SOUND, 15}) m.pic().raise(irq);
    // The read's value does not matter: a runtime call is where pending interrupts are delivered.
    runtime::peek8(0, 0);
    // A line left in service would hold back those of lower priority, and the handler installed
    // below might never run.
    EXPECT_EQ(m.pic().in_service(), 0);
    EXPECT_EQ(m.pic().requests(), 0);
    // A later program handler still gets its interrupts.
    m.cpu().set_vector(0x0A, runtime::install_handler([&](Regs&) {
      ++frames;
      runtime::out8(PORT_PIC_MASTER_COMMAND, PIC_EOI);
    }));
    m.pic().raise(IRQ_VSYNC);
    runtime::peek8(0, 0);
  });
  EXPECT_EQ(frames, 1);
}

TEST_F(BiosTest, StopCallsTheInt06VectorAtTheNextCallWithInterruptsOn) {
  int stops = 0;
  run_on(m, [&] {
    m.cpu().set_vector(INT_STOP, runtime::install_handler([&](Regs&) { ++stops; }));
    runtime::cli();
    m.keyboard().key_down(SCAN_STOP);
    runtime::peek8(0, 0);
    EXPECT_EQ(stops, 0);
    // Turning interrupts on delivers the held request itself; no further call is needed before the
    // count is checked.
    runtime::sti();
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(m.pic().in_service(), 0);
    m.keyboard().key_up(SCAN_STOP);
    runtime::peek8(0, 0);
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(m.keyboard().buffered(), 0u);
  });
}

TEST_F(BiosTest, TheVectorsPointAtBiosRoutinesFromPowerOn) {
  // MXDRV takes the sound IRQ's vector for its tick; without it every one is the BIOS's.
  MachineConfig config;
  config.mxdrv_version.reset();
  Machine bare(config);
  std::vector<int> numbers{INT_BIOS, INT_CONSOLE};
  // Vectors 08h to 17h belong to the sixteen hardware interrupt lines.
  for (int v = 0x08; v <= 0x17; ++v) numbers.push_back(v);
  for (int v : numbers) {
    FarPtr at = bare.cpu().vector(uint8_t(v));
    EXPECT_EQ(at.seg, BIOS_SEGMENT) << v;
    EXPECT_TRUE(bare.cpu().has_handler(at)) << v;
    EXPECT_EQ(bare.initial_vectors()[size_t(v)], at) << v;
  }
}

}  // namespace
}  // namespace machine::pc98
