#pragma once
// KMXP, the outside player: a built-in program of the machine's command interpreter.

#include "machine/machine.h"

namespace machine::kmxp {

class Kmxp {
 public:
  // Makes "KMXP" a program of the command interpreter.
  explicit Kmxp(Machine& machine);
};

}  // namespace machine::kmxp
