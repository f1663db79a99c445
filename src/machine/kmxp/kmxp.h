#pragma once

#include "machine/machine.h"

namespace machine::kmxp {

class Kmxp {
 public:
  explicit Kmxp(Machine& machine);
};

}  // namespace machine::kmxp
