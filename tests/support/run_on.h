#pragma once
// Runs a piece of DOS program code on a machine: its runtime calls go to that machine,
// and it ends with exit code 0.

#include <functional>

#include "machine/machine.h"

namespace test_support {

inline void run_on(machine::Machine& m, const std::function<void()>& body) {
  m.run_program(
      [&] {
        body();
        return 0;
      },
      "");
}

}  // namespace test_support
