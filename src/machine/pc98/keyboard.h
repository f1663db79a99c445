#pragma once

#include "machine/core/memory.h"

namespace machine::pc98 {

class Keyboard {
 public:
  explicit Keyboard(Memory& memory);
};

}  // namespace machine::pc98
