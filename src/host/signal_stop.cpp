#include "host/signal_stop.h"

namespace host {
namespace {

// A signal handler may only set a flag of this type; the machine reads it at every
// platform call.
volatile std::sig_atomic_t received_signal = 0;

void on_signal(int signal) { received_signal = signal; }

void take(int signal, struct sigaction& previous) {
  struct sigaction action {};
  action.sa_handler = on_signal;
  sigemptyset(&action.sa_mask);
  // The second signal finds the default again and ends the process.
  action.sa_flags = SA_RESETHAND;
  sigaction(signal, &action, &previous);
  // A signal the shell set aside (SIGINT for a job in the background) stays so.
  if (previous.sa_handler == SIG_IGN) sigaction(signal, &previous, nullptr);
}

}  // namespace

SignalStop::SignalStop(machine::Machine& machine) : machine_(machine) {
  received_signal = 0;
  take(SIGINT, previous_int_);
  take(SIGTERM, previous_term_);
  machine_.stop_on(&received_signal);
}

SignalStop::~SignalStop() {
  machine_.stop_on(nullptr);
  sigaction(SIGINT, &previous_int_, nullptr);
  sigaction(SIGTERM, &previous_term_, nullptr);
}

int SignalStop::received() const { return received_signal; }

}  // namespace host
