// The CRTC's vertical sync: 56.42 Hz, one IRQ 2 per write to port 64h, served only
// while unmasked and with the interrupt flag set.
#include <gtest/gtest.h>

#include "machine/machine.h"
#include "machine/pc98/crtc.h"
#include "runtime/cpu.h"
#include "support/run_on.h"

namespace machine::pc98 {
namespace {

using test_support::run_on;

constexpr uint8_t INT_VSYNC = 0x0A;
constexpr uint8_t IRQ_VSYNC_MASK_BIT = 1 << IRQ_VSYNC;

class VsyncTest : public testing::Test {
 protected:
  // Points INT 0Ah at a handler that counts, ends the interrupt and, if asked, arms
  // the next one as a real handler does.
  void install_counter(bool re_arm) {
    FarPtr at = runtime::install_handler([this, re_arm](Regs&) {
      ++calls;
      if (re_arm) runtime::out8(PORT_CRTC_VSYNC_ARM, 0);
      runtime::out8(PORT_PIC_MASTER_COMMAND, PIC_EOI);
    });
    m.cpu().set_vector(INT_VSYNC, at);
  }
  // Lets `n` frames pass the way a program polling for a key does.
  void wait_frames(int n) {
    for (int i = 0; i < n; ++i) m.idle();
  }

  Machine m{{}};
  int calls = 0;
};

TEST_F(VsyncTest, OneInterruptPerArming) {
  run_on(m, [&] {
    install_counter(false);
    wait_frames(3);
    EXPECT_EQ(calls, 0);
    runtime::out8(PORT_CRTC_VSYNC_ARM, 0);
    runtime::out8(PORT_CRTC_VSYNC_ARM, 0);
    wait_frames(10);
    EXPECT_EQ(calls, 1);
    runtime::out8(PORT_CRTC_VSYNC_ARM, 0xFF);
    wait_frames(10);
    EXPECT_EQ(calls, 2);
  });
}

TEST_F(VsyncTest, AHandlerThatArmsAgainRunsOnEveryFrame) {
  uint64_t frames_at_start = 0;
  run_on(m, [&] {
    install_counter(true);
    frames_at_start = m.crtc().frames();
    runtime::out8(PORT_CRTC_VSYNC_ARM, 0);
    while (m.clock().now_ns() < NS_PER_S) m.idle();
  });
  EXPECT_EQ(uint64_t(calls), m.crtc().frames() - frames_at_start);
  EXPECT_GE(calls, 55);
  EXPECT_LE(calls, 57);
}

TEST_F(VsyncTest, AMaskedRequestWaitsForTheUnmask) {
  run_on(m, [&] {
    install_counter(false);
    runtime::out8(PORT_PIC_MASTER_MASK, IRQ_VSYNC_MASK_BIT);
    runtime::out8(PORT_CRTC_VSYNC_ARM, 0);
    wait_frames(5);
    EXPECT_EQ(calls, 0);
    runtime::out8(PORT_PIC_MASTER_MASK, 0);
    runtime::peek8(0, 0);
    EXPECT_EQ(calls, 1);
    wait_frames(5);
    EXPECT_EQ(calls, 1);
  });
}

TEST_F(VsyncTest, WaitsWhileInterruptsAreDisabled) {
  run_on(m, [&] {
    install_counter(true);
    runtime::out8(PORT_CRTC_VSYNC_ARM, 0);
    runtime::cli();
    wait_frames(5);
    EXPECT_EQ(calls, 0);
    runtime::sti();
    EXPECT_EQ(calls, 1);
  });
}

TEST_F(VsyncTest, RunsAt5642FramesPerHundredSeconds) {
  m.clock().advance(100 * NS_PER_S - 1);
  EXPECT_EQ(m.crtc().frames(), 5641u);
  m.clock().advance(1);
  EXPECT_EQ(m.crtc().frames(), 5642u);
}

TEST_F(VsyncTest, ThereIsAlwaysANextFrameToWaitFor) {
  Nanoseconds before = m.clock().now_ns();
  m.idle();
  Nanoseconds first = m.clock().now_ns();
  m.idle();
  EXPECT_GT(first, before);
  EXPECT_NEAR(double(m.clock().now_ns() - first), 1e9 / 56.42, 1.0);
}

}  // namespace
}  // namespace machine::pc98
