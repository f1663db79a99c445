/*
 * Measures the start of the process as a chain of phases and formats it as one line. The
 * constructor sets the start back by the CPU time used so far, and end_phase closes the stretch
 * since the phase before, so the phases add up to the reported total.
 */
#include "host/start_timing.h"

#include <ctime>
#include <iomanip>
#include <sstream>

namespace host {
namespace {

StartTiming::Clock::duration cpu_time_so_far() {
  timespec used{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
  return std::chrono::duration_cast<StartTiming::Clock::duration>(std::chrono::seconds(used.tv_sec) +
                                                                  std::chrono::nanoseconds(used.tv_nsec));
}

double ms(StartTiming::Clock::duration time) { return std::chrono::duration<double, std::milli>(time).count(); }

}  // namespace

StartTiming::StartTiming() : phase_start_(Clock::now()) {
  Clock::duration loading = cpu_time_so_far();
  started_ = phase_start_ - loading;
  phases_.emplace_back("loading", loading);
}

void StartTiming::end_phase(std::string name) {
  Clock::time_point now = Clock::now();
  phases_.emplace_back(std::move(name), now - phase_start_);
  phase_start_ = now;
}

std::string StartTiming::report() const {
  std::ostringstream line;
  // The total runs to the end of the last phase, not to the moment of this call.
  line << std::fixed << std::setprecision(1) << "first picture " << ms(phase_start_ - started_) << " ms after start:";
  for (size_t i = 0; i < phases_.size(); ++i) {
    line << (i ? ", " : " ") << phases_[i].first << " " << ms(phases_[i].second);
  }
  line << " (ms)";
  return line.str();
}

}  // namespace host
