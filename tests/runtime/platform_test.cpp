// A runtime call with no machine bound is the host's programming error: it is told
// and the process ends, whichever call it is; a binding ends with its scope.
#include <gtest/gtest.h>

#include "machine/machine.h"
#include "runtime/cpu.h"

namespace {

TEST(PlatformDeathTest, ACallWithNoMachineBoundAborts) {
  EXPECT_DEATH(runtime::peek8(0x0000, 0x0000), "no machine bound");
  EXPECT_DEATH(runtime::out8(0x7C, 0x80), "no machine bound");
  EXPECT_DEATH(runtime::cli(), "no machine bound");
}

TEST(PlatformDeathTest, ABindingEndsWithItsScope) {
  machine::Machine m{machine::MachineConfig{}};
  {
    runtime::PlatformBinding binding(m);
    runtime::poke8(0x1000, 0x0000, 0x5A);
    EXPECT_EQ(runtime::peek8(0x1000, 0x0000), 0x5A);
  }
  EXPECT_DEATH(runtime::peek8(0x1000, 0x0000), "no machine bound");
}

}  // namespace
