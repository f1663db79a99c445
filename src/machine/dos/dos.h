#pragma once
// MS-DOS: processes, INT 21h on host folders, the memory arena and the command
// interpreter.

#include <string_view>

#include "machine/machine.h"

namespace machine::dos {

class Dos {
 public:
  explicit Dos(Machine& machine);

  // Starts a process: PSP with the command tail, environment, data segment; runs the
  // entry until it returns or calls 4Ch.
  RunResult run_process(ProgramEntry entry, std::string_view command_tail);
  runtime::ProgramSegments current_segments() const;

 private:
  Machine& machine_;
  runtime::ProgramSegments current_{};
};

}  // namespace machine::dos
