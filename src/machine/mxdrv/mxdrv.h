#pragma once

#include "machine/machine.h"

namespace machine::mxdrv {

class Mxdrv {
 public:
  explicit Mxdrv(Machine& machine);
};

}  // namespace machine::mxdrv
