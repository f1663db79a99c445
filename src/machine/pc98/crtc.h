#pragma once

#include "machine/core/clock.h"
#include "machine/core/io_bus.h"
#include "machine/core/pic.h"

namespace machine::pc98 {

class Crtc {
 public:
  Crtc(IoBus& io, Clock& clock, Pic& pic);
};

}  // namespace machine::pc98
