#pragma once
// MXDRV, the resident music driver (INT F1h).

#include <nlohmann/json.hpp>

#include "machine/machine.h"

namespace machine::mxdrv {

class Mxdrv {
 public:
  explicit Mxdrv(Machine& machine);

  nlohmann::json state_json() const;
};

}  // namespace machine::mxdrv
