#include "runtime/platform.h"

#include <cstdio>
#include <cstdlib>

namespace runtime {
namespace {
thread_local Platform* bound = nullptr;
}

PlatformBinding::PlatformBinding(Platform& platform) : previous_(bound) { bound = &platform; }

PlatformBinding::~PlatformBinding() { bound = previous_; }

Platform& platform() {
  if (!bound) {
    std::fputs("hervo: a runtime call was made with no machine bound\n", stderr);
    std::abort();
  }
  return *bound;
}

}  // namespace runtime
