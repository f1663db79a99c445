#pragma once
// Holds the machine's virtual clock back to the wall clock, for the window: virtual
// time runs no faster than real time, and while the machine waits for its next event
// the host sleeps (waking early for input). When the machine falls behind by more than
// MAX_LAG (work that took longer than it would on the real machine), the lost time is
// dropped rather than made up at speed, so songs never rush.

#include <chrono>
#include <functional>

#include "machine/core/clock.h"

namespace host {

class WallPacer {
 public:
  using WallTime = std::chrono::steady_clock::time_point;
  using Now = std::function<WallTime()>;
  // Sleeps for up to the given time; true when host input came in the meantime.
  using Wait = std::function<bool(std::chrono::nanoseconds)>;

  static constexpr std::chrono::milliseconds MAX_LAG{100};
  // How long one wait lasts when the machine has no event to wait for.
  static constexpr std::chrono::milliseconds IDLE_WAIT{50};

  // Virtual time `start_ns` stands at wall time `start_wall`; when that has passed, the
  // machine first makes up the time since (as far as MAX_LAG allows).
  WallPacer(machine::Nanoseconds start_ns, WallTime start_wall, Now now, Wait wait);

  // Returns when the wall clock has reached virtual time `virtual_ns`, or earlier when
  // input came.
  void wait_for(machine::Nanoseconds virtual_ns);

 private:
  Now now_;
  Wait wait_;
  machine::Nanoseconds anchor_ns_;
  WallTime anchor_wall_;
};

}  // namespace host
