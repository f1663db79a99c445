#pragma once
// How DOS programs enter and leave. A program is a C++ entry function run on the
// machine's thread with the machine bound as its platform; it ends by returning its
// exit code or by DOS function 4Ch.

#include <cstdint>
#include <functional>

namespace machine {

using ProgramEntry = std::function<int()>;

// Thrown by DOS function 4Ch; caught where the program was started.
struct ProgramExit {
  uint8_t code;
};

// Thrown out of a platform call once the host has asked the machine to stop (the end
// of a key script, a closed window), at the first call where the program's main line
// may be unwound (core/stop_gate.h); it unwinds the running program.
struct MachineStopped {};

struct RunResult {
  bool ended = false;  // false: stopped while still running
  uint8_t exit_code = 0;
};

}  // namespace machine
