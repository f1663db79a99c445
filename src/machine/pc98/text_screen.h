#pragma once

#include "machine/core/memory.h"

namespace machine::pc98 {

class TextScreen {
 public:
  explicit TextScreen(Memory& memory);
};

}  // namespace machine::pc98
