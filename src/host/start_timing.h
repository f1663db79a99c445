#pragma once
// How long hervo's start took, phase by phase, up to the first picture in the window
// (for --verbose). Each phase runs from the end of the one before; the first, loading
// the executable and its libraries before main, is told by the CPU time the process had
// used by then: that is all work with nothing to wait for, and the kernel keeps the
// process's start time only in steps of 10 ms.

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace host {

class StartTiming {
 public:
  using Clock = std::chrono::steady_clock;

  // At the start of main.
  StartTiming();

  // When the process started, as near as it can be told.
  Clock::time_point started() const { return started_; }
  // The phase `name` ends now.
  void end_phase(std::string name);
  // "first picture 48.2 ms after start: loading 7.1, options 0.4, ... (ms)"
  std::string report() const;

 private:
  Clock::time_point started_;
  Clock::time_point phase_start_;
  std::vector<std::pair<std::string, Clock::duration>> phases_;
};

}  // namespace host
