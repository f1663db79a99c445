#pragma once

#include "machine/machine.h"

namespace machine::pc98 {

class Bios {
 public:
  explicit Bios(Machine& machine);
};

}  // namespace machine::pc98
