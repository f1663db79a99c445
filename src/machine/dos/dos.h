#pragma once
// MS-DOS: processes, INT 21h on host folders, the memory arena and the command
// interpreter.

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "machine/machine.h"

namespace machine::dos {

class Dos {
 public:
  explicit Dos(Machine& machine);

  // Starts a process: PSP with the command tail, environment, data segment; runs the
  // entry until it returns or calls 4Ch.
  RunResult run_process(ProgramEntry entry, std::string_view command_tail);
  runtime::ProgramSegments current_segments() const;

  // A program of the command interpreter, run for "COMMAND.COM /C NAME TAIL".
  void add_builtin(std::string name, ProgramEntry entry);

  // What function 09h printed, as bytes (Shift-JIS).
  const std::string& stdout_bytes() const { return stdout_; }

  nlohmann::json state_json() const;

 private:
  Machine& machine_;
  runtime::ProgramSegments current_{};
  std::string stdout_;
};

}  // namespace machine::dos
