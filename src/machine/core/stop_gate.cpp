/*
 * Keeps the time of the first stop request and decides at each platform call after it whether to
 * go on or which exception to throw.
 */
#include "machine/core/stop_gate.h"

namespace machine {

void StopGate::request(Nanoseconds now_ns) {
  if (due_) return;
  due_ = true;
  due_ns_ = now_ns;
  calls_since_due_ = 0;
}

void StopGate::at_call_while_due(Nanoseconds now_ns) {
  ++calls_since_due_;
  if (cleanup_depth_ > 0 || std::uncaught_exceptions() > 0) return;
  if (routine_depth_ == 0) throw MachineStopped{};
  if (calls_since_due_ > GRACE_CALLS || now_ns - due_ns_ > GRACE_NS) throw RoutineAbandoned{};
}

}  // namespace machine
