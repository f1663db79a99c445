/*
 * Holds, for each thread, the platform that runtime calls are sent to. A thread starts out on an
 * object that aborts on every call; a PlatformBinding puts a real platform in its place and
 * restores the former one when its scope ends, so bindings can nest.
 */
#include "runtime/platform.h"

#include <cstdio>
#include <cstdlib>

namespace runtime {
namespace {

[[noreturn]] void no_platform_bound() {
  std::fputs("hervo: a runtime call was made with no machine bound\n", stderr);
  std::abort();
}

// The platform of a thread with none bound.
class Unbound final : public Platform {
 public:
  void int86(uint8_t, Regs&) override { no_platform_bound(); }
  void far_call(FarPtr, Regs&) override { no_platform_bound(); }
  FarPtr install_handler(Handler) override { no_platform_bound(); }
  uint8_t in8(uint16_t) override { no_platform_bound(); }
  void out8(uint16_t, uint8_t) override { no_platform_bound(); }
  uint8_t peek8(FarPtr) override { no_platform_bound(); }
  uint16_t peek16(FarPtr) override { no_platform_bound(); }
  void poke8(FarPtr, uint8_t) override { no_platform_bound(); }
  void poke16(FarPtr, uint16_t) override { no_platform_bound(); }
  void copy_in(FarPtr, const void*, size_t) override { no_platform_bound(); }
  void copy_out(void*, FarPtr, size_t) override { no_platform_bound(); }
  void copy_in_words(FarPtr, const void*, size_t) override { no_platform_bound(); }
  bool interrupts_enabled() override { no_platform_bound(); }
  void cli() override { no_platform_bound(); }
  void sti() override { no_platform_bound(); }
  ProgramSegments segments() override { no_platform_bound(); }
  void begin_cleanup() override { no_platform_bound(); }
  void end_cleanup() override { no_platform_bound(); }
};

constinit Unbound unbound;

}  // namespace

// constinit rules out initialisation at run time, so platform() can read the pointer without a
// first-use check.
constinit thread_local Platform* bound_platform = &unbound;

PlatformBinding::PlatformBinding(Platform& platform) : previous_(bound_platform) { bound_platform = &platform; }

// Bindings must end on the thread that made them and in reverse order, or a pointer to a platform
// already gone could be put back.
PlatformBinding::~PlatformBinding() { bound_platform = previous_; }

}  // namespace runtime
