#pragma once

#include <string>

#include "machine/core/io_bus.h"

namespace machine::pc98 {

class CgRom {
 public:
  explicit CgRom(IoBus& io, const std::string& font_dir);
};

}  // namespace machine::pc98
