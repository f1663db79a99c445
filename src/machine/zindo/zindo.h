#pragma once

#include "machine/machine.h"

namespace machine::zindo {

class Zindo {
 public:
  explicit Zindo(Machine& machine);
};

}  // namespace machine::zindo
