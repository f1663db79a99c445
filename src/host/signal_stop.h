#pragma once
// SIGINT and SIGTERM end a run the way the end of its key script does: the machine
// stops at its next platform call, the captures are written and the sound file is
// finished. A second signal of either kind ends the process at once, as the default
// would.

#include <csignal>

#include "machine/machine.h"

namespace host {

class SignalStop {
 public:
  // Takes the two signals for the machine's run; their handlers are given back at the
  // end.
  explicit SignalStop(machine::Machine& machine);
  ~SignalStop();
  SignalStop(const SignalStop&) = delete;
  SignalStop& operator=(const SignalStop&) = delete;

  // The signal that stopped the run, or 0.
  int received() const;
  // The exit status of a run that a signal stopped: 128 + the signal, as the shell
  // gives for a program the signal ended.
  int status() const { return 128 + received(); }

 private:
  machine::Machine& machine_;
  struct sigaction previous_int_ {};
  struct sigaction previous_term_ {};
};

}  // namespace host
