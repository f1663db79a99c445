#include "runtime/platform.h"

#include <cstdio>
#include <cstdlib>

namespace runtime {

constinit thread_local Platform* bound_platform = nullptr;

PlatformBinding::PlatformBinding(Platform& platform) : previous_(bound_platform) { bound_platform = &platform; }

PlatformBinding::~PlatformBinding() { bound_platform = previous_; }

void no_platform_bound() {
  std::fputs("hervo: a runtime call was made with no machine bound\n", stderr);
  std::abort();
}

}  // namespace runtime
