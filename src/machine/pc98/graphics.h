#pragma once

#include "machine/core/io_bus.h"
#include "machine/core/memory.h"

namespace machine::pc98 {

class Graphics {
 public:
  explicit Graphics(Memory& memory, IoBus& io);
};

}  // namespace machine::pc98
