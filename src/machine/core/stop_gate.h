#pragma once
// Where a stop the host asks for (the end of a key script, a closed window) takes
// effect. The host asks at any moment of virtual time, often while an interrupt handler
// is half-way through drawing the meters or MXDRV through its tick. Unwinding those
// would leave the screen and the driver half-written for the captures, and unwinding a
// destructor ends the process, so the program is unwound only at a platform call of its
// main line: outside every routine that was entered on the way (an interrupt being
// served, a routine the program installed), outside every destructor's calls, and while
// no exception is on its way out already.
//
// From the moment the stop is due no new interrupt is served, so the routines under way
// run to their end and the main line comes to its next call. A routine that is still
// running after GRACE_CALLS platform calls or GRACE_NS of virtual time since then (one
// that waits for an interrupt that will not come any more) is abandoned: unwound to where
// it was entered, and the code it interrupted goes on to its own stop.

#include <cstdint>
#include <exception>

#include "machine/core/clock.h"
#include "machine/program.h"

namespace machine {

// Unwinds a routine that did not end in its grace; caught where the routine was entered.
struct RoutineAbandoned {};

class StopGate {
 public:
  static constexpr uint64_t GRACE_CALLS = uint64_t{1} << 20;
  static constexpr Nanoseconds GRACE_NS = NS_PER_S;

  void request(Nanoseconds now_ns);
  bool due() const { return due_; }

  // At the start of every platform call: throws MachineStopped or RoutineAbandoned
  // where the stop may take effect. Almost always no stop is due: that case stays inline.
  void at_platform_call(Nanoseconds now_ns) {
    if (due_) at_call_while_due(now_ns);
  }

  // Runs `body` as a routine entered from the code under way: an interrupt being
  // served or a routine the program installed.
  template <typename Body>
  void run_routine(Body&& body);

  // A destructor's platform calls lie between these (counted per routine).
  void begin_cleanup() { ++cleanup_depth_; }
  void end_cleanup() { --cleanup_depth_; }

 private:
  void at_call_while_due(Nanoseconds now_ns);

  bool due_ = false;
  Nanoseconds due_ns_ = 0;
  uint64_t calls_since_due_ = 0;
  int routine_depth_ = 0;
  int cleanup_depth_ = 0;  // of the innermost routine, or of the main line
};

template <typename Body>
void StopGate::run_routine(Body&& body) {
  struct Entered {
    StopGate& gate;
    int outer_cleanup_depth;
    explicit Entered(StopGate& g) : gate(g), outer_cleanup_depth(g.cleanup_depth_) {
      ++gate.routine_depth_;
      gate.cleanup_depth_ = 0;
    }
    ~Entered() {
      --gate.routine_depth_;
      gate.cleanup_depth_ = outer_cleanup_depth;
    }
    Entered(const Entered&) = delete;
    Entered& operator=(const Entered&) = delete;
  } entered(*this);
  try {
    body();
  } catch (const RoutineAbandoned&) {
  }
}

}  // namespace machine
